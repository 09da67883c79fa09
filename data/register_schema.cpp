#include "register_schema.h"

#include "common/error.h"
#include "server_connection.h"

namespace werant::data {

namespace {

// Each table of the register keeps, beside the columns a vehicles file has, a key of its own, the row's
// version and the computer and time of its last change.
#define WERANT_BOOKKEEPING                                                                       \
    "klucz bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, wersja integer NOT NULL DEFAULT 1, " \
    "zmieniono timestamptz NOT NULL DEFAULT now(), komputer text, "

const char* const schema =
    "CREATE TABLE werant_rejestr (wersja integer NOT NULL);"
    "INSERT INTO werant_rejestr VALUES (1);"
    "CREATE TABLE id (" WERANT_BOOKKEEPING
    "id integer);"
    "CREATE TABLE auta (" WERANT_BOOKKEEPING
    "id integer, \"NRREJ\" varchar(10), \"NRREJWEW\" varchar(10), \"MARKA\" varchar(30), "
    "\"PRZEZNACZENIE\" varchar(40), \"NRSIL\" varchar(30), \"NRNAD\" varchar(30), \"NRINW\" varchar(20), "
    "\"NRDOW\" varchar(20), \"NRKARTY\" varchar(20), \"ROKPR\" varchar(4), \"DATAREJ\" date, \"KOLOR\" varchar(20), "
    "\"DOPMASA\" varchar(10), \"MASAWL\" varchar(10), \"LADOWNOSC\" varchar(10), \"UDZWIG\" varchar(10), "
    "\"RODZAJOPP\" varchar(20), \"RODZOPT\" varchar(20), \"POJEMNOSC\" varchar(10), \"LICZPAS\" varchar(3), "
    "\"RODZPAL\" varchar(15), \"SPALANIE\" varchar(10), \"UWAGI\" text, \"PRZEBIEG\" varchar(10));"
    "CREATE TABLE oc (" WERANT_BOOKKEEPING
    "id integer, \"WAZNADO\" date, \"UBEZPIECZYCIEL\" varchar(40), \"NRPOLISY\" varchar(30), \"WART\" numeric);"
    "CREATE TABLE ac (" WERANT_BOOKKEEPING
    "id integer, \"WAZNA\" date, \"UBEZP\" varchar(40), \"NR\" varchar(30), \"WART\" numeric);"
    "CREATE TABLE nw (" WERANT_BOOKKEEPING
    "id integer, \"WAZNA\" date, \"UBEZP\" varchar(40), \"NRPOLISY\" varchar(30), \"WARTOSC\" numeric);"
    "CREATE TABLE wineta (" WERANT_BOOKKEEPING
    "id integer, \"WAZNA\" date, \"UBEZP\" varchar(40), \"NRPOLISY\" varchar(30), \"WARTOSC\" numeric);"
    // Vehicles added at the same moment on two computers wait here for each other, so a new vehicle whose
    // identifier another one took meanwhile gets the next free one instead of the same.
    "CREATE FUNCTION werant_nowy_pojazd() RETURNS trigger LANGUAGE plpgsql AS $$ "
    "DECLARE start integer; "
    "BEGIN "
    "  PERFORM pg_advisory_xact_lock(hashtext('werant_auta_id')); "
    "  IF NEW.id IS NULL OR EXISTS (SELECT 1 FROM auta WHERE id = NEW.id) THEN "
    "    start := coalesce(NEW.id, (SELECT id FROM id ORDER BY klucz LIMIT 1), 1); "
    "    NEW.id := (SELECT min(c) FROM (SELECT start AS c UNION ALL SELECT a.id + 1 FROM auta a WHERE a.id >= start) "
    "               free WHERE NOT EXISTS (SELECT 1 FROM auta b WHERE b.id = free.c)); "
    "  END IF; "
    "  RETURN NEW; "
    "END $$;"
    "CREATE TRIGGER nowy_pojazd BEFORE INSERT ON auta FOR EACH ROW EXECUTE FUNCTION werant_nowy_pojazd();"
    "CREATE FUNCTION werant_powiadom() RETURNS trigger LANGUAGE plpgsql AS $$ "
    "BEGIN PERFORM pg_notify('werant_auta', ''); RETURN NULL; END $$;"
    "CREATE TRIGGER powiadom AFTER INSERT OR UPDATE OR DELETE ON auta "
    "FOR EACH STATEMENT EXECUTE FUNCTION werant_powiadom();";

#undef WERANT_BOOKKEEPING

#define WERANT_POLICY_NOTICE(table)                                      \
    "CREATE TRIGGER powiadom AFTER INSERT OR UPDATE OR DELETE ON " table \
    " FOR EACH STATEMENT EXECUTE FUNCTION werant_powiadom_polisy();"

// Version 2: a change of a policy or vignette is told to every connected program as well.
const char* const policyNotices =
    "CREATE FUNCTION werant_powiadom_polisy() RETURNS trigger LANGUAGE plpgsql AS $$ "
    "BEGIN PERFORM pg_notify('werant_polisy', ''); RETURN NULL; END $$;" WERANT_POLICY_NOTICE("oc")
        WERANT_POLICY_NOTICE("ac") WERANT_POLICY_NOTICE("nw") WERANT_POLICY_NOTICE("wineta");

#undef WERANT_POLICY_NOTICE

// What moves a register of version n on to n + 1, from none (0) on.
const char* const steps[registerSchemaVersion] = {schema, policyNotices};

// Ends a failed transaction; the error that ended it is the one to report.
void rollbackQuietly(const ServerConnection& connection) noexcept
{
    try {
        if (connection.connected())
            connection.execScript("ROLLBACK");
    } catch (const Error&) {
        // The connection is gone, and the server undid the transaction with it.
    }
}

}  // namespace

int registerVersion(const ServerConnection& connection)
{
    const ServerResult stamp = connection.exec("SELECT to_regclass('werant_rejestr') IS NOT NULL");
    if (stamp.value(0, 0).toString() != QLatin1String("t"))
        return 0;
    const ServerResult version = connection.exec("SELECT max(wersja) FROM werant_rejestr");
    return int(version.value(0, 0).toLongLong());
}

void initRegister(const ServerConnection& connection)
{
    connection.execScript("BEGIN");
    try {
        // Taken first, so two computers setting the register up at once make it one time.
        connection.execScript("SELECT pg_advisory_xact_lock(hashtext('werant_rejestr'))");
        const int version = registerVersion(connection);
        if (version == 0) {
            const ServerResult existing = connection.exec(
                "SELECT string_agg(name, ', ') FROM unnest(ARRAY['auta','oc','ac','nw','wineta','id']) "
                "AS name WHERE to_regclass(quote_ident(name)) IS NOT NULL");
            if (!existing.isNull(0, 0))
                throw Error(QStringLiteral("Baza danych ma już tabele %1, których nie założył program; rejestru "
                                           "pojazdów w niej nie zakładam")
                                .arg(existing.value(0, 0).toString()));
        } else if (version > registerSchemaVersion) {
            throw Error(QStringLiteral("Rejestr pojazdów na serwerze ma wersję %1, a ten program zna wersję %2")
                            .arg(version)
                            .arg(registerSchemaVersion));
        }
        // A register of an earlier version moves on, step by step, in the same transaction.
        for (int step = version; step < registerSchemaVersion; ++step)
            connection.execScript(steps[step]);
        if (version < registerSchemaVersion)
            connection.exec("UPDATE werant_rejestr SET wersja = $1", {registerSchemaVersion});
        connection.execScript("COMMIT");
    } catch (...) {
        rollbackQuietly(connection);
        throw;
    }
}

void checkRegister(const ServerConnection& connection)
{
    const int version = registerVersion(connection);
    if (version == 0)
        throw Error(
            QStringLiteral("Na serwerze nie ma rejestru pojazdów. Załóż go poleceniem: werant --register "
                           "ADRES --init-register"));
    if (version < registerSchemaVersion)
        throw Error(QStringLiteral("Rejestr pojazdów na serwerze ma wersję %1, a ten program zna wersję %2. Przenieś "
                                   "go na wersję %2 poleceniem: werant --register ADRES --init-register")
                        .arg(version)
                        .arg(registerSchemaVersion));
    if (version > registerSchemaVersion)
        throw Error(QStringLiteral("Rejestr pojazdów na serwerze ma wersję %1, a ten program zna wersję %2")
                        .arg(version)
                        .arg(registerSchemaVersion));
}

}  // namespace werant::data

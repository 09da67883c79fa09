// A query's table in the firm's register on a PostgreSQL server. Each row carries a key of its own
// ("klucz", never shown) and a version ("wersja") with the computer and time of its last change; a row
// is changed or deleted only in the version it was read in, so a change made on another computer
// meanwhile is refused (RowConflict) and never overwritten.
#pragma once

#include "table_home.h"

#include <vector>

namespace werant::data {

class ServerConnection;
class ServerResult;

class ServerTable final : public TableHome {
public:
    static constexpr const char* keyColumn = "klucz";
    static constexpr const char* versionColumn = "wersja";
    static constexpr const char* computerColumn = "komputer";
    static constexpr const char* changedColumn = "zmieniono";
    // Whether `column` is one of the register's own bookkeeping columns above.
    static bool bookkeeping(const QString& column);

    ServerTable(ServerConnection& connection, QString table);

    bool readsWholeTable() const override { return true; }
    void readTable(QStringList& columns, QStringList& declaredTypes, RowStore& rows, quint64 textLimit,
                   const QString& name) const override;
    void begin() const override;
    void commit() const override;
    void rollback() const noexcept override;
    qint64 write(const QStringList& columns, bool stored, qint64 key, const QVariantList& values,
                 const std::vector<bool>& dirty) const override;
    void remove(const QStringList& columns, qint64 key, const QVariantList& values) const override;
    std::optional<QVariantList> read(const QStringList& columns, qint64 key) const override;

private:
    // Throws RowConflict for the row `key` that an update or delete in its version did not reach,
    // unless it is gone and `goneIsFine`.
    void conflict(qint64 key, bool goneIsFine) const;

    // Remembers the row a write returned, so reading it back right after costs no trip to the server: the
    // columns `returnedColumns` (indexes into `columns`) as returned after the key, the others as `values`.
    void remember(qint64 key, const QStringList& columns, QVariantList values, const std::vector<int>& returnedColumns,
                  const ServerResult& returned) const;

    ServerConnection& connection_;
    QString table_;
    mutable qint64 rememberedKey_ = 0;
    mutable QStringList rememberedColumns_;
    mutable std::optional<QVariantList> remembered_;
};

}  // namespace werant::data

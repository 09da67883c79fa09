/*
 * Reads and rewrites the per-day file of announced policy identities. `unannounced` filters a
 * PolicyList against the identities noted for today. `remember` merges new identities into today's
 * set and writes the whole file anew, so a file from an earlier day is replaced rather than added
 * to. Both go through `announcedOn`, which treats a refused, unopenable or other-day file as
 * holding nothing.
 */
#include "announced_reminders.h"

#include "common/regular_file.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace werant::fleet {

AnnouncedReminders::AnnouncedReminders(QString file) : file_(std::move(file)) {}

QString AnnouncedReminders::defaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/przypomnienia.txt");
}

QSet<QByteArray> AnnouncedReminders::announcedOn(const QDate& today) const
{
    QSet<QByteArray> announced;
    // A refused file counts as nothing announced, so reminders are repeated rather than a FIFO or
    // huge file being read.
    if (!RegularFile::refusal(file_, largestFile).isEmpty())
        return announced;
    QFile file(file_);
    if (!file.open(QIODevice::ReadOnly))
        return announced;
    // split always gives at least one element, so first() is valid even for an empty file. An
    // empty first line matches no date and gives an empty set.
    const QList<QByteArray> lines = file.read(largestFile).split('\n');
    if (lines.first().trimmed() != today.toString(Qt::ISODate).toLatin1())
        return announced;
    for (const QByteArray& line : lines.mid(1)) {
        if (!line.trimmed().isEmpty())
            announced.insert(line.trimmed());
    }
    return announced;
}

std::vector<Policy> AnnouncedReminders::unannounced(const PolicyList& list, const QDate& today) const
{
    const QSet<QByteArray> announced = announcedOn(today);
    std::vector<Policy> fresh;
    for (const Policy& policy : list.policies) {
        if (policy.remindable() && !announced.contains(policy.identity()))
            fresh.push_back(policy);
    }
    return fresh;
}

void AnnouncedReminders::remember(const std::vector<Policy>& policies, const QDate& today) const
{
    // This is checked before anything is written, so a file that would be refused for reading is
    // not replaced either.
    if (const QString refusal = RegularFile::refusal(file_, largestFile); !refusal.isEmpty()) {
        qWarning().noquote()
            << QStringLiteral("werant: plik %1 %2; przypomnienia nie zostały zapamiętane").arg(file_, refusal);
        return;
    }
    QSet<QByteArray> announced = announcedOn(today);
    for (const Policy& policy : policies)
        announced.insert(policy.identity());
    // QSet has no fixed order, so the identity lines can come out in a different order on each
    // write; only which lines are there matters when reading back.
    QByteArray text = today.toString(Qt::ISODate).toLatin1() + '\n';
    for (const QByteArray& identity : announced)
        text += identity + '\n';
    // A day's policies that would not fit are told again rather than the file growing without end.
    text.truncate(largestFile);
    // Creates the configuration folder on a first run. QSaveFile only replaces the old file at
    // commit, so a failed write leaves the previous file as it was.
    QDir().mkpath(QFileInfo(file_).absolutePath());
    QSaveFile file(file_);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        qWarning().noquote() << QStringLiteral(
                                    "werant: nie można zapisać pliku %1: %2; przypomnienia nie zostały "
                                    "zapamiętane")
                                    .arg(file_, file.errorString());
}

}  // namespace werant::fleet

// Which policies the desktop was told about today, kept in a small file of the user's configuration
// folder, so that a policy is announced once a day however often the program starts.
#pragma once

#include "policy_expiry.h"

#include <QByteArray>
#include <QDate>
#include <QSet>
#include <QString>

#include <vector>

namespace werant::fleet {

class AnnouncedReminders {
public:
    // The file holds the day on its first line and one policy identity a line after it; a file that is
    // not a regular one of at most largestFile bytes (a FIFO, a link, a huge file) is neither read nor
    // written over.
    static constexpr qint64 largestFile = 64 * 1024;

    explicit AnnouncedReminders(QString file);

    // "przypomnienia.txt" in the user's configuration folder, beside werant.ini.
    static QString defaultFile();

    // The policies of `list` that are due a reminder on `today` and were not announced on that day.
    std::vector<Policy> unannounced(const PolicyList& list, const QDate& today) const;

    // Notes `policies` as announced on `today`; what was noted on an earlier day is forgotten. A file
    // that cannot be written is named in a warning: the policies are then announced again at the next
    // start.
    void remember(const std::vector<Policy>& policies, const QDate& today) const;

private:
    // The identities noted on `today`; none when the file is missing, of another day or refused.
    QSet<QByteArray> announcedOn(const QDate& today) const;

    QString file_;
};

}  // namespace werant::fleet

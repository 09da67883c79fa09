// Puts downloaded update files in place in the program folder: every file is checked against its
// SHA-256 first, each one replaces its target by an atomic rename, the files it replaces are kept in a
// backup folder, and a failure part-way puts every file back as it was. Nothing is written or removed
// outside the program folder, whatever symbolic links were planted in it: the work folder and its
// sub-folders must be real folders, every target's folder must lie in the program folder once its
// links are resolved (platform::ConfinedFolder), and the folders an update makes are made one level at
// a time, never through a link, and removed again when the update fails.
#pragma once

#include "common/error.h"
#include "update_list.h"

#include <QString>

#include <functional>

namespace werant::update {

class Installer {
public:
    // The step before an update replaces files failed (a backup copy of the firm's data): nothing was
    // replaced.
    class NotReady : public Error {
    public:
        using Error::Error;
    };

    explicit Installer(QString programFolder);

    // Runs `step` once every file is checked and before the first file is replaced (a backup copy of the
    // firm's data); when it throws, the update stops there with every file as it was.
    void setBeforeReplacing(std::function<void()> step) { beforeReplacing_ = std::move(step); }

    // Where downloads wait until they are installed: "<program folder>/.aktualizacja/pobrane".
    QString stagingFolder() const;
    // The staged copy of `file`, named by its position in the list so no server name becomes a path.
    QString stagedPath(int index) const;
    // Where the files replaced by an update from version `installedVersion` are kept.
    QString backupFolder(const QString& installedVersion) const;
    // Empties the staging folder, creating it when needed. Throws werant::Error, touching nothing, when
    // the work folder or the staging folder is a symbolic link or not a folder.
    void prepareStaging();
    // Removes the staging folder and what is in it, links as links (never what they point to), and the
    // work folder too when prepareStaging() created it and it is empty again. Quiet: a leftover is
    // removed by the next prepareStaging().
    void removeStaging();

    // Installs the staged files of `files` (staged by index). Throws werant::Error, with every target
    // as it was before, when a staged file is missing or does not match its SHA-256 or a target or its
    // backup would land outside the program folder (then nothing is touched) or when a file cannot be
    // put in place (then what was done is undone and the folders it made are removed); NotReady when
    // the step before replacing failed.
    // Staging is removed whatever the outcome.
    void install(const QList<UpdateFile>& files, const QString& installedVersion);

private:
    // Where `file` goes, relative to the program folder; throws when the list may not place it there.
    QString targetPath(const UpdateFile& file) const;
    void putInPlace(const QList<UpdateFile>& files, const QString& installedVersion) const;

    QString programFolder_;
    std::function<void()> beforeReplacing_;
    bool createdWorkFolder_ = false;
};

}  // namespace werant::update

// Stand-ins for the desktop in tests: a shell that records what it was asked to open or start,
// message boxes that record their text and answer at once, a file dialog that records the name it
// offered and answers with a chosen one, and warnings recorded instead of printed.
#pragma once

#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/shell.h"

#include <QList>
#include <QStringList>
#include <QUrl>

namespace werant::test {

class ShellRecorder : public platform::Shell {
public:
    ShellRecorder() { platform::Shell::setInstance(this); }
    ~ShellRecorder() override { platform::Shell::setInstance(nullptr); }

    void open(const QUrl& target) override { opened.append(target); }
    void start(const QString& program, const QStringList& arguments) override
    {
        started.append(program);
        startedWith.append(arguments);
    }

    QList<QUrl> opened;
    QStringList started;
    QList<QStringList> startedWith;  // the arguments of each program started
};

class MessageRecorder {
public:
    explicit MessageRecorder(QMessageBox::StandardButton reply = QMessageBox::Ok) : answer(reply)
    {
        platform::MessageBox::setHandler([this](const QString& text) {
            messages.append(text);
            return answer;
        });
    }
    ~MessageRecorder() { platform::MessageBox::setHandler({}); }

    QMessageBox::StandardButton answer;
    QStringList messages;
};

class FileDialogRecorder {
public:
    // `answer` is the path chosen; empty: the dialog is cancelled.
    explicit FileDialogRecorder(QString chosen = {}) : answer(std::move(chosen))
    {
        platform::FileDialog::setHandler([this](const QString& suggested) {
            offered.append(suggested);
            return answer;
        });
    }
    ~FileDialogRecorder() { platform::FileDialog::setHandler({}); }

    QString answer;
    QStringList offered;
};

class WarningRecorder {
public:
    WarningRecorder() : previous_(qInstallMessageHandler(&record)) { current() = this; }
    ~WarningRecorder()
    {
        current() = nullptr;
        qInstallMessageHandler(previous_);
    }
    Q_DISABLE_COPY_MOVE(WarningRecorder)

    QStringList warnings;

private:
    static WarningRecorder*& current()
    {
        static WarningRecorder* instance = nullptr;
        return instance;
    }
    static void record(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtWarningMsg && current() != nullptr)
            current()->warnings.append(text);
    }

    QtMessageHandler previous_;
};

}  // namespace werant::test

#pragma once
// The lines the program writes through Qt's logging while one of these lives, by category; the
// messages of other categories go on as before.
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace fakes {

class CapturedLog {
public:
    explicit CapturedLog(const char* category) : m_category(category) {
        current() = this;
        m_previous = qInstallMessageHandler(&CapturedLog::handle);
    }
    ~CapturedLog() {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    QStringList lines() const { return m_lines; }

private:
    static CapturedLog*& current() {
        static CapturedLog* log = nullptr;
        return log;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        CapturedLog* log = current();
        if (log != nullptr && context.category != nullptr && qstrcmp(context.category, log->m_category) == 0)
            log->m_lines << message;
        else if (log != nullptr && log->m_previous != nullptr)
            log->m_previous(type, context, message);
    }

    const char* m_category;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

}  // namespace fakes

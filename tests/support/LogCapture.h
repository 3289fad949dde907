/*
 * Records the app's log lines through a Qt message handler for as long as one object lives. Qt
 * takes a plain function pointer as handler, so the static handle() reaches the live object's list
 * through s_lines, and count() and anyContains() then search that list.
 */
#pragma once

#include <QLoggingCategory>
#include <QStringList>

// The app's log for one test: every category under "ovrana." switched on, and what they write kept
// as "category: text" lines. One at a time.
class LogCapture
{
public:
    LogCapture()
    {
        // Set before the handler goes in, so that its first message already has a list to go to.
        s_lines = &m_lines;
        QLoggingCategory::setFilterRules(QStringLiteral("ovrana.*=true"));
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        // The earlier handler returns before s_lines is cleared, the reverse of the constructor's
        // order.
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
        s_lines = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] const QStringList& lines() const { return m_lines; }
    [[nodiscard]] int count(QStringView part) const
    {
        int n = 0;
        for (const QString& line : m_lines)
            n += line.contains(part) ? 1 : 0;
        return n;
    }
    [[nodiscard]] bool anyContains(QStringView part) const { return count(part) > 0; }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& text)
    {
        const QLatin1String category(context.category ? context.category : "");
        // Messages of other categories are dropped here, not passed on to the previous handler.
        if (s_lines && category.startsWith(QLatin1String("ovrana.")))
            s_lines->push_back(category + QStringLiteral(": ") + text);
    }
    static inline QStringList* s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands for the browser: QDesktopServices::setUrlHandler(scheme, &catcher, "handle").
class UrlCatcher final : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void handle(const QUrl& url) { urls.push_back(url); }
};

// The help viewer's network access: "qthelp" and "about" URLs answered from the help collection,
// MathJax scripts sent to the program's resources, every other URL an empty page.
// Not the viewer that shows the pages (helpviewer.h); nothing here reaches the network or the disk.
#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QString>

class QHelpEngineCore;

// The content type a help URL is served as: by the URL text's ending (case-sensitive), else "text/html".
QString helpContentType(const QString& urlText);

// The part of a help URL after its namespace and first folder, query included ("" when too short).
QString helpResourcePath(const QString& urlText, const QString& scheme);

// The resource URL of a MathJax resource path, or an empty text when the path names no MathJax resource
// (also when it climbs out of the MathJax folder).
QString helpMathJaxResourceUrl(const QString& resourcePath);

// A finished answer held whole in memory; reads consume it from the front.
class HelpNetworkReply : public QNetworkReply
{
    Q_OBJECT

public:
    HelpNetworkReply(const QNetworkRequest& request, const QByteArray& body, const QString& contentType);

    void abort() override {}
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* buffer, qint64 maximum) override;

private:
    void queueFinished(); // finished() once, from the event loop

    QByteArray data;
    qint64 length = 0;
    bool finishQueued = false;
};

class HelpNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    HelpNetworkAccessManager(QHelpEngineCore* engine, QObject* parent);

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* outgoingData = nullptr) override;

private:
    QHelpEngineCore* helpEngine;
};

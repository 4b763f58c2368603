// The news document's reading: parse, compare the digest of its bytes, take title and url.
// Not the network: the bytes come from the caller.
#include "app/newsfeed.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

// Turns the bytes of a downloaded feed into what the info bar shows. newsFeedItem runs its checks
// in order and leaves at the first that fails with the item still Nothing, except that a parse
// error gives Failed and a text. For a real item, text, link and digest are filled only after
// newsLinkAllowed accepts the address.
NewsItem newsFeedItem(const QByteArray& bytes, const QByteArray& lastDismissed)
{
    NewsItem item;
    if (bytes.isEmpty())
        return item;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        item.kind = NewsItem::Failed;
        item.text = QCoreApplication::translate("MainWindow", "Failed to get news: %1").arg(error.errorString());
        return item;
    }
    if (!document.isObject())
        return item;
    // Taken over the raw bytes, not the parsed values, so a feed changed by a single space counts
    // as new after a dismissal.
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    if (digest == lastDismissed)
        return item;
    const QJsonObject object = document.object();
    const QJsonValue title = object.value(QLatin1String("title"));
    const QJsonValue url = object.value(QLatin1String("url"));
    if (!title.isString() || !url.isString())
        return item;
    // Strict parsing leaves a malformed address invalid, which newsLinkAllowed refuses.
    const QUrl link(url.toString(), QUrl::StrictMode);
    if (!newsLinkAllowed(link))
        return item;
    item.kind = NewsItem::Item;
    item.text = QCoreApplication::translate("MainWindow", "Tarnex News: %1").arg(title.toString());
    item.url = link;
    item.digest = digest;
    return item;
}

bool newsLinkAllowed(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

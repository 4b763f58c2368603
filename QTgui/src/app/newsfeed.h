// The news item of the news feed: what a downloaded feed document shows in the info bar, and the
// links it may open. Not the download or the info bar themselves (the main window connects them).
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

struct NewsItem {
    enum Kind { Nothing, Failed, Item };
    Kind kind = Nothing;
    QString text;      // the info bar's text
    QUrl url;          // Item: the page "Learn More..." opens
    QByteArray digest; // Item: SHA-256 of the bytes, stored when the user dismisses the item
};

// Failed for bytes that do not parse; Nothing for no bytes, a document that is not an object,
// bytes whose digest is lastDismissed, a "title" or "url" that is not a text, or a link that is
// not http or https; else the item.
NewsItem newsFeedItem(const QByteArray& bytes, const QByteArray& lastDismissed);

bool newsLinkAllowed(const QUrl& url);

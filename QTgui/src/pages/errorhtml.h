// The HTML block of one formatted error report and the text-to-HTML step it uses.
// Not the view that shows the blocks (errorview.h) nor the page that collects them.
#pragma once

#include <QString>

struct formatted_error;

// A report that names a file and a line of at least 1 marks that line in the editor.
struct ErrorLineMarker {
    bool wanted = false;
    QString file;    // native path
    QString message; // "<html>" and the block's message
    int line = 0;    // from 0
    int kind = 0;
};

struct ErrorBlock {
    QString html;
    ErrorLineMarker marker;
};

// Trimmed text with "&", "<", ">" and quotes escaped, line breaks as "<br/>", blanks as "&nbsp;" when
// asked, and URLs as links.
QString errorTextToHtml(const QString& text, bool nonBreakingBlanks);

ErrorBlock errorBlockHtml(const formatted_error& report);

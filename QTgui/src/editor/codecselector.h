// The "Text Encoding" dialog of one source document: the encodings to reload or save it with, only those
// that reproduce the undecodable sample when the document had a decoding error.
// Not the reload or the save: the document window carries out the dialog's result.
#pragma once

#include <QDialog>
#include <QListWidget>

class QAbstractButton;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTextCodec;
class SourceDocument;

namespace TextEditor {
namespace Internal {

class CodecListWidget : public QListWidget
{
public:
    explicit CodecListWidget(QWidget* parent = nullptr) : QListWidget(parent) {}
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class CodecSelector : public QDialog
{
    Q_OBJECT

public:
    enum Result { Cancel = 0, Reload = 1, Save = 2 };

    CodecSelector(QWidget* parent, SourceDocument* document);

    QTextCodec* selectedCodec() const;
    CodecListWidget* list() const { return listWidget; }
    QPushButton* reloadButton() const { return reloadBtn; }
    QPushButton* saveButton() const { return saveBtn; }
    QLabel* label() const { return labelWidget; }

public slots:
    void updateButtons();
    void onButtonClicked(QAbstractButton* button);

private:
    bool hasDecodingError = false;
    bool isModified = false;
    QLabel* labelWidget = nullptr;
    CodecListWidget* listWidget = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    QPushButton* reloadBtn = nullptr;
    QPushButton* saveBtn = nullptr;
};

// The entry text of an encoding: "[mib] name / alias / ...".
QString codecEntryText(const QTextCodec* codec);
// The codec name of an entry text (a plain name comes back unchanged).
QString codecNameFromEntry(const QString& text);
// The available MIBs, non-negative ones first, each group ascending.
QList<int> orderedCodecMibs();
// Whether decoding the sample with codec and encoding it again gives back its tail.
bool codecReproducesSample(const QTextCodec* codec, const QByteArray& sample);

} // namespace Internal
} // namespace TextEditor

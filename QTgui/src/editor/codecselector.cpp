// The encoding dialog: ordering and filtering the codecs, the entry texts, the buttons' states.
// Not the codec registry: Qt's available codecs are the list.
#include "editor/codecselector.h"

#include "common/guiutils.h"
#include "editor/document/sourcedocument.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCodec>
#include <QVBoxLayout>

#include <algorithm>

namespace TextEditor {
namespace Internal {

namespace {

// A codec may add or drop this many leading bytes (a byte-order mark) and still fit the sample.
constexpr int SampleSlack = 4;
// Room beside the widest entry in the list's size hint.
constexpr int SizeHintMargin = 4;

} // namespace

QString codecEntryText(const QTextCodec* codec)
{
    QString text = QStringLiteral("[%1] ").arg(codec->mibEnum()) + QString::fromLatin1(codec->name());
    for (const QByteArray& alias : codec->aliases()) text += QStringLiteral(" / ") + QString::fromLatin1(alias);
    return text;
}

QString codecNameFromEntry(const QString& text) { return codecNameFromLabel(text); }

QList<int> orderedCodecMibs()
{
    QList<int> mibs = QTextCodec::availableMibs();
    std::sort(mibs.begin(), mibs.end());
    std::stable_partition(mibs.begin(), mibs.end(), [](int mib) { return mib >= 0; });
    return mibs;
}

bool codecReproducesSample(const QTextCodec* codec, const QByteArray& sample)
{
    const QByteArray again = codec->fromUnicode(codec->toUnicode(sample));
    const int n = std::min(again.size(), sample.size());
    return n >= sample.size() - SampleSlack && again.right(n) == sample.right(n);
}

CodecSelector::CodecSelector(QWidget* parent, SourceDocument* document) : QDialog(parent)
{
    hasDecodingError = document->hasDecodingError();
    isModified = document->isModified();
    const QByteArray sample = hasDecodingError ? document->decodingErrorSample() : QByteArray();
    setWindowTitle(tr("Text Encoding"));
    labelWidget = new QLabel(this);
    labelWidget->setText(tr("Select encoding for \"%1\".%2")
                             .arg(Utils::FileName::lastComponents(document->filePath().toString(), 0),
                                  hasDecodingError ? "\n" + tr("The following encodings are likely to fit:")
                                                   : QString()));
    listWidget = new CodecListWidget(this);
    listWidget->setProperty("ActivationMode", false);
    QStringList entries;
    int currentRow = -1;
    for (int mib : orderedCodecMibs()) {
        const QTextCodec* codec = QTextCodec::codecForMib(mib);
        if (!codec || (!sample.isEmpty() && !codecReproducesSample(codec, sample))) continue;
        if (codec == document->textCodec()) currentRow = entries.size();
        entries << codecEntryText(codec);
    }
    listWidget->addItems(entries);
    if (currentRow >= 0) listWidget->setCurrentRow(currentRow);
    connect(listWidget, &QListWidget::itemSelectionChanged, this, &CodecSelector::updateButtons);
    buttonBox = new QDialogButtonBox(this);
    reloadBtn = buttonBox->addButton(tr("Reload with Encoding"), QDialogButtonBox::DestructiveRole);
    saveBtn = buttonBox->addButton(tr("Save with Encoding"), QDialogButtonBox::DestructiveRole);
    buttonBox->addButton(QDialogButtonBox::Cancel);
    connect(buttonBox, &QDialogButtonBox::clicked, this, &CodecSelector::onButtonClicked);
    connect(listWidget, &QListWidget::activated, reloadBtn, &QPushButton::click);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labelWidget);
    layout->addWidget(listWidget);
    layout->addWidget(buttonBox);
    updateButtons();
}

QTextCodec* CodecSelector::selectedCodec() const
{
    QListWidgetItem* item = listWidget->currentItem();
    if (!item || !item->isSelected()) return nullptr;
    return QTextCodec::codecForName(codecNameFromEntry(item->text()).toLatin1());
}

void CodecSelector::updateButtons()
{
    const bool codec = selectedCodec() != nullptr;
    reloadBtn->setEnabled(codec && !isModified);
    saveBtn->setEnabled(codec && !hasDecodingError);
}

void CodecSelector::onButtonClicked(QAbstractButton* button)
{
    done(button == saveBtn ? Save : button == reloadBtn ? Reload : Cancel);
}

void CodecListWidget::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier && currentIndex().isValid() && state() != EditingState) {
        emit activated(currentIndex());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

QSize CodecListWidget::sizeHint() const
{
    QSize hint = QListWidget::sizeHint();
    const int wanted = sizeHintForColumn(0) + verticalScrollBar()->sizeHint().width() + SizeHintMargin;
    if (hint.width() < wanted) hint.setWidth(wanted);
    return hint;
}

} // namespace Internal
} // namespace TextEditor

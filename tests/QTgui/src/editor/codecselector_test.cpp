// The encoding dialog: codec order, the filter by the undecodable sample, the buttons, Return, entry names.
// Not the reload or save it leads to (the document tests).
#include <gtest/gtest.h>

#include "docfixture.h"
#include "editor/codecselector.h"
#include "editor/document/sourcedocument.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

using namespace TextEditor::Internal;

namespace {

QList<int> listedMibs(const CodecSelector& dialog)
{
    QList<int> mibs;
    for (int row = 0; row < dialog.list()->count(); ++row) {
        const QString text = dialog.list()->item(row)->text();
        mibs << text.mid(1, text.indexOf(QLatin1Char(']')) - 1).toInt();
    }
    return mibs;
}

class Encodings : public testing::Test {
protected:
    // A document loaded from bytes with UTF-8 as its codec.
    void load(const QByteArray& bytes)
    {
        writeBytes(dir.path() + "/e.ovs", bytes);
        doc.setTextCodec(QTextCodec::codecForName("UTF-8"));
        ASSERT_TRUE(doc.loadFile(dir.path() + "/e.ovs"));
    }
    QTemporaryDir dir;
    SourceDocument doc;
};

TEST_F(Encodings, EveryCodecNonNegativeMibsFirst)
{
    load("x = 1;\n");
    CodecSelector dialog(nullptr, &doc);
    const QList<int> mibs = orderedCodecMibs();
    QList<int> expected; // an entry shows its codec's own MIB, which an alias MIB may differ from
    for (int mib : mibs)
        if (const QTextCodec* codec = QTextCodec::codecForMib(mib)) expected << codec->mibEnum();
    EXPECT_EQ(listedMibs(dialog), expected);
    const auto firstNegative = std::find_if(mibs.begin(), mibs.end(), [](int m) { return m < 0; });
    EXPECT_TRUE(std::is_sorted(mibs.begin(), firstNegative));
    EXPECT_TRUE(std::all_of(firstNegative, mibs.end(), [](int m) { return m < 0; }));
    EXPECT_TRUE(std::is_sorted(firstNegative, mibs.end()));
    EXPECT_FALSE(dialog.label()->text().contains(QLatin1Char('\n')));
    EXPECT_EQ(dialog.selectedCodec(), doc.textCodec()) << "the document's codec is the current row";
    EXPECT_TRUE(dialog.reloadButton()->isEnabled());
    EXPECT_TRUE(dialog.saveButton()->isEnabled());
    QTest::keyClick(dialog.list(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), CodecSelector::Reload) << "Return acts as Reload";
}

TEST_F(Encodings, DecodingErrorOffersOnlyCodecsThatFitAndNoSave)
{
    const QByteArray sample = "x = \"\xe9\xff\";\n";
    load(sample);
    ASSERT_TRUE(doc.hasDecodingError());
    CodecSelector dialog(nullptr, &doc);
    EXPECT_TRUE(dialog.label()->text().contains(QStringLiteral("\nThe following encodings are likely to fit:")));
    const QList<int> mibs = listedMibs(dialog);
    ASSERT_FALSE(mibs.isEmpty());
    EXPECT_FALSE(mibs.contains(106)) << "UTF-8 cannot decode the sample";
    EXPECT_LT(mibs.size(), orderedCodecMibs().size());
    for (int mib : mibs) EXPECT_TRUE(codecReproducesSample(QTextCodec::codecForMib(mib), doc.decodingErrorSample()));
    EXPECT_EQ(dialog.selectedCodec(), nullptr) << "the document's codec is not listed";
    EXPECT_FALSE(dialog.reloadButton()->isEnabled());
    for (int row = 0; row < dialog.list()->count(); ++row) {
        dialog.list()->setCurrentRow(row);
        EXPECT_FALSE(dialog.saveButton()->isEnabled());
        EXPECT_TRUE(dialog.reloadButton()->isEnabled());
    }
}

TEST_F(Encodings, ModifiedDocumentCannotReload)
{
    load("x = 1;\n");
    doc.append(QStringLiteral("y;"));
    ASSERT_TRUE(doc.isModified());
    CodecSelector dialog(nullptr, &doc);
    ASSERT_NE(dialog.selectedCodec(), nullptr);
    EXPECT_FALSE(dialog.reloadButton()->isEnabled());
    EXPECT_TRUE(dialog.saveButton()->isEnabled());
    dialog.list()->clearSelection();
    EXPECT_FALSE(dialog.saveButton()->isEnabled()) << "nothing selected, nothing to save with";
    dialog.onButtonClicked(dialog.saveButton());
    EXPECT_EQ(dialog.result(), CodecSelector::Save);
}

TEST(CodecEntries, NamesFromEntryTexts)
{
    struct Case {
        const char* entry;
        const char* name;
    };
    for (const Case& c : {Case{"[106] UTF-8", "UTF-8"}, Case{"ISO-8859-1", "ISO-8859-1"},
                          Case{"[4] ISO-8859-1 / latin1 / l1", "ISO-8859-1"}, Case{"[-949] cp949", "cp949"}})
        EXPECT_EQ(codecNameFromEntry(c.entry), QString::fromLatin1(c.name)) << c.entry;
    EXPECT_EQ(codecEntryText(QTextCodec::codecForMib(106)).left(12), QStringLiteral("[106] UTF-8"));
    for (int mib : QTextCodec::availableMibs())
        if (mib < 0) {
            EXPECT_TRUE(codecEntryText(QTextCodec::codecForMib(mib)).startsWith(QStringLiteral("[%1] ").arg(mib)));
            break;
        }
}

} // namespace

// The import from the Data page to the workspace: with the registry's hooks the page's import entry
// opens the CSV dialog for a semicolon file; with one column unticked its code view shows the
// control lines and the loader call, "&Import" runs them in the command window, and the new symbol
// appears in the page's tree. Not the dialogs' details (importdialogs_test.cpp).
#include "datapagefixture.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "data/dataimporthook.h"
#include "data/symbolfilterengine.h"
#include "data/symbolfilterpanels.h"
#include "data/symboltreewidget.h"
#include "framework/objectregistry.h"
#include "import/abstractfileimportdialog.h"
#include "import/importdialogfactory.h"
#include "symbols/symbolfiltermodel.h"

namespace {

class ImportFromDataPage : public DataPageTest
{
protected:
    static void SetUpTestSuite()
    {
        DataPageTest::SetUpTestSuite();
        if (page) return;
        page = registeredDataPage();
        registerDataImportHooks();
    }

    static inline MatrixEditor* page = nullptr;
};

TEST_F(ImportFromDataPage, SemicolonFileWithOneColumnUntickedLandsInTheTree)
{
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(importFileFilter(), importFileFilter(importFormatRegistry()));
    QTemporaryDir dir;
    const QString file = dir.filePath("sales.csv");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("id;region;kind;amount;note\n1;north;a;10.5;x\n2;south;b;20;y\n3;east;a;7.25;z\n");
    f.close();

    page->importFile(file);
    AbstractFileImportDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<AbstractFileImportDialog*>(w); d && d->isVisible()) dialog = d;
        return dialog && dialog->fileModel()->columnCount() == 5;
    }, 5000));
    auto* columns = dialog->findChild<SymbolFilterModel*>();
    ASSERT_NE(columns, nullptr);
    ASSERT_TRUE(columns->setData(columns->index(4, 0), false, Qt::EditRole));
    const QString code = dialog->codeText();
    EXPECT_TRUE(code.contains("struct LoadFileControl _ctl;\n_ctl = LoadFileControlCreate();\n"
                              "_ctl.csv.delimiter = \";\";\n")) << code.toStdString();
    EXPECT_TRUE(code.contains("sales = loadd(\"" + file + "\", \". - note\", _ctl);")) << code.toStdString();

    EXPECT_TRUE(QMetaObject::invokeMethod(dialog, "importData"));
    ASSERT_TRUE(idle());
    EXPECT_TRUE(output().contains("sales = loadd(")) << output().toStdString(); // echoed in the command window
    ASSERT_TRUE(QTest::qWaitFor([] { return page->symbolTreeWidget()->findItem("sales") != nullptr; }, 5000));
    EXPECT_NE(ORVEX_GetSymbolType(mainWorkspace(), "sales"), 0);
}

} // namespace

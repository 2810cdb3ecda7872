// File > New and the target-product command, over a product folder each test writes:
// which products are offered and in which order, the product dialog's preselection and
// answers, where the new file goes, and the data file whose product cannot change.

#include "modalanswering.h"
#include "windowtesting.h"

#include "app/hinstrumenttoolbar.h"
#include "widgets/hinputdialog.h"
#include "base/productcatalogue.h"

#include <QComboBox>
#include <QFile>

#include <algorithm>

using namespace windowtest;
using namespace hmi::app;

namespace {

struct Product
{
    const char* id;
    const char* vendor;
    const char* name;
};

// What the product dialog showed.
struct ProductQuestion
{
    QStringList items;
    QString shown;
    QString title;
    QString label;
    int width; // as shown
};

QString productValue(const QString& fileId)
{
    ParamSysLocker locker;
    auto* file = dynamic_cast<FileNode*>(FilesSection::instance()->tryChild(fileId));
    return file ? file->config()->productId()->value() : QString();
}

QStringList openFileNames()
{
    ParamSysLocker locker;
    QStringList names;
    for (Param* file : FilesSection::instance()->children())
        names << file->objectName();
    return names;
}

} // namespace

class TestNewFile : public WindowFixture
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_products;
    std::unique_ptr<hmi::ProductCatalogue> m_catalogue;
    QList<ProductQuestion> m_productQuestions;

    // The product folder: the program's own definition of each id where it has one (so
    // the new configuration finds its limits), with the row's vendor and name.
    void writeProducts(const QList<Product>& products)
    {
        for (const Product& product : products) {
            QFile source(QStringLiteral(VORLAN_PRODUCT_DIR "/%1.ini").arg(QLatin1String(product.id)));
            QByteArray content;
            if (source.open(QIODevice::ReadOnly))
                content = source.readAll();
            QByteArrayList lines = content.split('\n');
            lines.erase(std::remove_if(lines.begin(), lines.end(),
                                       [](const QByteArray& line) {
                                           return line.startsWith("vendorName=") || line.startsWith("uiName=");
                                       }),
                        lines.end());
            lines.prepend(QByteArray("uiName=") + product.name);
            lines.prepend(QByteArray("vendorName=") + product.vendor);
            QFile target(m_products->filePath(QStringLiteral("%1.ini").arg(QLatin1String(product.id))));
            QVERIFY(target.open(QIODevice::WriteOnly));
            target.write(lines.join('\n'));
        }
    }

    // Answers every product dialog: accepts it with text (the shown entry when text is
    // null) or rejects it, after noting what it showed.
    std::unique_ptr<modaltest::ModalAnswerer> answerProductDialogs(bool accept, const QString& text = QString())
    {
        return std::make_unique<modaltest::ModalAnswerer>([this, accept, text](QDialog* dialog) {
            auto* question = qobject_cast<hmi::widgets::HInputDialog*>(dialog);
            if (!question) {
                dialog->reject();
                return;
            }
            m_productQuestions << ProductQuestion{question->comboBoxItems(), question->textValue(), question->windowTitle(),
                                           question->labelText(), question->width()};
            if (!text.isNull())
                question->setTextValue(text);
            if (accept)
                question->accept();
            else
                question->reject();
        });
    }

    QString lastProductId() const
    {
        return hmi::ui::VlSettings().value(QStringLiteral("lastproductid")).toString();
    }

private slots:
    void init()
    {
        WindowFixture::init();
        m_products = std::make_unique<QTemporaryDir>();
        m_catalogue = std::make_unique<hmi::ProductCatalogue>(m_products->path());
        VorlanMainWindow::setProductCatalogue(m_catalogue.get());
        m_productQuestions.clear();
    }
    void cleanup()
    {
        VorlanMainWindow::setProductCatalogue(nullptr);
        WindowFixture::cleanup();
        m_catalogue.reset();
        m_products.reset();
    }

    // The maker's products only; the preferred ones first in their order, then the rest
    // in folder order.
    void offeredProducts()
    {
        writeProducts({{"acme", "Acme", "Acme scope"},
                       {"generic", "Corvane", "Generic"},
                       {"oxel16128", "Corvane", "Oxel 16:128"},
                       {"tamrin", "Corvane", "Tamrin"},
                       {"zudararo", "Corvane", "Zudararo"}});
        VorlanMainWindow* window = newWindow();
        const QList<QPair<QString, QVariant>> expected = {{QStringLiteral("Zudararo"), QStringLiteral("zudararo")},
                                                          {QStringLiteral("Tamrin"), QStringLiteral("tamrin")},
                                                          {QStringLiteral("Oxel 16:128"), QStringLiteral("oxel16128")},
                                                          {QStringLiteral("Generic"), QStringLiteral("generic")}};
        QCOMPARE(window->targetProducts(), expected);
    }

    // One product of the maker: the file is made at once, without a question.
    void oneProductNeedsNoQuestion()
    {
        writeProducts({{"acme", "Acme", "Acme scope"}, {"tamrin", "Corvane", "Tamrin"}});
        VorlanMainWindow* window = newWindow();
        auto answerer = answerProductDialogs(false);
        window->slotNewFile();
        QTest::qWait(20);
        QCOMPARE(answerer->count(), 0);
        QVERIFY(window->instrumentToolbar());
        QCOMPARE(openFileNames(), QStringList{window->currentFileId()});
        QVERIFY(window->currentFileId().startsWith(QLatin1String("config_File")));
        QCOMPARE(productValue(window->currentFileId()), QStringLiteral("tamrin"));
        QCOMPARE(window->windowTitle(), QStringLiteral("New File[*] - Vorlan Standard 3.19.4"));
        QVERIFY(shownBoxes().isEmpty());
    }

    // A window that shows a file leaves it alone: the next new file gets a window of its
    // own, and a name of its own.
    void furtherNewFilesOpenInNewWindows()
    {
        writeProducts({{"tamrin", "Corvane", "Tamrin"}});
        VorlanMainWindow* window = newWindow();
        window->slotNewFile();
        const QString first = window->currentFileId();
        window->slotNewFile();
        QCOMPARE(m_host.windows.size(), 2);
        QCOMPARE(window->currentFileId(), first);
        const QString second = m_host.windows.at(1)->currentFileId();
        QVERIFY(!second.isEmpty());
        QVERIFY(second != first);
        QVERIFY(m_host.windows.at(1)->instrumentToolbar());
        QCOMPARE(openFileNames(), (QStringList{first, second}));
    }

    // The dialog's entries, texts and preselection: the last choice for a new file, the
    // file's own product for a change; an id no longer offered preselects nothing.
    void productQuestion_data()
    {
        QTest::addColumn<QString>("lastChoice");
        QTest::addColumn<QString>("fileProduct"); // empty: File > New
        QTest::addColumn<QString>("shown");
        QTest::newRow("new file, last choice") << "tamrin" << "" << "Tamrin";
        QTest::newRow("new file, last choice gone") << "oxel1664" << "" << "Zudararo";
        QTest::newRow("change, the file's product") << "tamrin" << "oxel16128" << "Oxel 16:128";
    }
    void productQuestion()
    {
        QFETCH(QString, lastChoice);
        QFETCH(QString, fileProduct);
        QFETCH(QString, shown);
        writeProducts({{"oxel16128", "Corvane", "Oxel 16:128"},
                       {"tamrin", "Corvane", "Tamrin"},
                       {"zudararo", "Corvane", "Zudararo"}});
        hmi::ui::VlSettings().setValue(QStringLiteral("lastproductid"), lastChoice);
        VorlanMainWindow* window = newWindow();
        if (!fileProduct.isEmpty())
            window->createConfigFile(fileProduct);
        auto answerer = answerProductDialogs(false);
        if (fileProduct.isEmpty())
            window->slotNewFile();
        else
            window->slotSelectTargetProduct();
        QCOMPARE(m_productQuestions.size(), 1);
        QCOMPARE(m_productQuestions.first().items, (QStringList{"Zudararo", "Tamrin", "Oxel 16:128"}));
        QCOMPARE(m_productQuestions.first().shown, shown);
        QCOMPARE(m_productQuestions.first().title, QStringLiteral("Select target product:"));
        QCOMPARE(m_productQuestions.first().label, QStringLiteral("Select target product"));
        // Wide enough for the longest product names, whatever the list's own size asks.
        QVERIFY2(m_productQuestions.first().width >= 600, qPrintable(QString::number(m_productQuestions.first().width)));
        // Rejected: nothing made, nothing changed, the last choice kept.
        QCOMPARE(openFileCount(), fileProduct.isEmpty() ? 0 : 1);
        if (!fileProduct.isEmpty())
            QCOMPARE(productValue(window->currentFileId()), fileProduct);
        QCOMPARE(lastProductId(), lastChoice);
    }

    // An accepted choice makes the file for that product, or changes the file's product,
    // and becomes the last choice.
    void chosenProduct_data()
    {
        QTest::addColumn<bool>("change");
        QTest::newRow("new file") << false;
        QTest::newRow("change of product") << true;
    }
    void chosenProduct()
    {
        QFETCH(bool, change);
        writeProducts({{"oxel1664", "Corvane", "Oxel 16:64"}, {"tamrin", "Corvane", "Tamrin"}});
        VorlanMainWindow* window = newWindow();
        if (change)
            window->createConfigFile(QStringLiteral("tamrin"));
        auto answerer = answerProductDialogs(true, QStringLiteral("Oxel 16:64"));
        if (change)
            window->slotSelectTargetProduct();
        else
            window->slotNewFile();
        QCOMPARE(answerer->count(), 1);
        QCOMPARE(openFileCount(), 1);
        QCOMPARE(productValue(window->currentFileId()), QStringLiteral("oxel1664"));
        QCOMPARE(lastProductId(), QStringLiteral("oxel1664"));
    }

    // No product of the maker: the question comes with an empty list and its empty answer
    // makes nothing.
    void noProductOfTheMaker()
    {
        writeProducts({{"acme", "Acme", "Acme scope"}});
        VorlanMainWindow* window = newWindow();
        auto answerer = answerProductDialogs(true);
        window->slotNewFile();
        QCOMPARE(m_productQuestions.size(), 1);
        QVERIFY(m_productQuestions.first().items.isEmpty());
        QCOMPARE(openFileCount(), 0);
        QVERIFY(window->currentFileId().isEmpty());
        QVERIFY(lastProductId().isEmpty());
    }

    // A product definition that cannot be read stops File > New with its message.
    void unreadableProductIsReported()
    {
        writeProducts({{"tamrin", "Corvane", "Tamrin"}});
        QFile broken(m_products->filePath(QStringLiteral("broken.ini")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("[General\n");
        broken.close();
        VorlanMainWindow* window = newWindow();
        window->slotNewFile();
        QCOMPARE(openFileCount(), 0);
        QCOMPARE(m_titles, QStringList{QStringLiteral("Error creating config file")});
        QCOMPARE(shownBoxes().size(), 1);
        QVERIFY2(m_boxes.first().startsWith(QLatin1String("Unable to create file:\n")), qPrintable(m_boxes.first()));
        QVERIFY2(m_boxes.first().contains(QLatin1String("broken.ini")), qPrintable(m_boxes.first()));
    }

    // A data file's product cannot change: the command only names it.
    void dataFileOnlyNamesItsProduct()
    {
        writeProducts({{"generic", "Corvane", "Test instrument"}, {"tamrin", "Corvane", "Tamrin"}});
        const QString path = writeData(QStringLiteral("d.vldata"));
        VorlanMainWindow* window = newWindow(path);
        const QString product = productValue(window->currentFileId());
        QCOMPARE(product, QStringLiteral("generic"));
        auto answerer = answerProductDialogs(true, QStringLiteral("Tamrin"));
        m_boxes.clear();
        m_titles.clear();
        window->slotSelectTargetProduct();
        QTest::qWait(20);
        QCOMPARE(answerer->count(), 0);
        QCOMPARE(shownBoxes(), QStringList{QStringLiteral("Target product: Test instrument")});
        QCOMPARE(m_titles, QStringList{QStringLiteral("Select target product")});
        QCOMPARE(productValue(window->currentFileId()), product);
    }
};

QTEST_MAIN(TestNewFile)
#include "tst_newfile.moc"

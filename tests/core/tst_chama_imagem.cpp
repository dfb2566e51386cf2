// The product picture: the file when it exists, else "SemImg.jpg" from the working folder, beside the
// program, or the copy built in.
#include "UChamaImagem.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

class TstChamaImagem : public QObject {
    Q_OBJECT
private slots:
    void loadsFileOrPlaceholder() {
        QTemporaryDir dir;
        const QString antes = QDir::currentPath();
        QDir::setCurrent(dir.path());
        // without a copy in the working folder or beside the test program: the built-in one
        QVERIFY(!QFile::exists(QStringLiteral("SemImg.jpg")));
        QCOMPARE(TImagemChamada::SemImagem().startsWith(QLatin1Char(':')),
                 !QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/SemImg.jpg")));
        QVERIFY(!QImage(TImagemChamada::SemImagem()).isNull());

        QLabel imagem;
        imagem.resize(200, 200);
        QImage larga(400, 100, QImage::Format_RGB32);
        larga.fill(Qt::red);
        const QString foto = dir.filePath(QStringLiteral("foto.png"));
        QVERIFY(larga.save(foto));
        TImagemChamada::CarregarImagem(&imagem, foto);
        QCOMPARE(imagem.pixmap().size(), QSize(200, 50)); // proportional
        QCOMPARE(imagem.pixmap().toImage().pixelColor(100, 25), QColor(Qt::red));

        TImagemChamada::CarregarImagem(&imagem, dir.filePath(QStringLiteral("nao-existe.jpg")));
        QVERIFY(!imagem.pixmap().isNull());
        QVERIFY(imagem.pixmap().toImage().pixelColor(100, 25) != QColor(Qt::red));

        // a store's own placeholder in the working folder wins
        QImage verde(50, 50, QImage::Format_RGB32);
        verde.fill(Qt::green);
        QVERIFY(verde.save(dir.filePath(QStringLiteral("SemImg.jpg")), "JPG", 100));
        QCOMPARE(TImagemChamada::SemImagem(), dir.filePath(QStringLiteral("SemImg.jpg")));
        TImagemChamada::CarregarImagem(&imagem, QString());
        const QColor c = imagem.pixmap().toImage().pixelColor(100, 100);
        QVERIFY(c.green() > 200 && c.red() < 50);
        QDir::setCurrent(antes);
    }
};

QTEST_MAIN(TstChamaImagem)
#include "tst_chama_imagem.moc"

// The NFC-e's XML, signature and QR code: signed documents checked against the official layout 4.00
// schemas (fetched once by esquemas-nfe.sh into a cache folder), signatures checked by the xmlsec1
// command with the test's own certificate, totals that add up exactly.
#include "TesteFiscal.h"
#include "UAssinaturaNfce.h"
#include "UNfceXml.h"
#include "UQrCodeNfce.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <thread>

namespace {

const QString KUrlQr = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode");
const QString KUrlChave = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
// A space and accented letters make the password pass through text encoding wherever the
// certificate is created, opened or checked.
const QString KSenha = QStringLiteral("s3nh@ çã");

using TesteFiscal::Rodar;
using TesteFiscal::TSaida;

// Fills both the Csosn and the CstIcms, so the same item serves a sale under either tax regime and
// a test switches regime by changing only Emitente.Crt. The description holds an ampersand and
// quotes, which the XML must escape.
TItemNfce Item(const QString &codigo, double quantidade, qint64 unitarioCentavos,
               qint64 descontoCentavos = 0) {
    TItemNfce it;
    it.Codigo = codigo;
    it.Ean = QStringLiteral("7891000315507");
    it.Descricao = QStringLiteral("Café torrado & moído \"Tradição\" 500g");
    it.Ncm = QStringLiteral("09012100");
    it.Cfop = QStringLiteral("5102");
    it.Unidade = QStringLiteral("UN");
    it.Quantidade = quantidade;
    it.ValorUnitario = TMoeda::FromCentavos(unitarioCentavos);
    // The product is worked out in floating point and then brought to whole cents: 2 at 1990 cents
    // gives 39.80, while 1.5 at 899 lands on half a cent and depends on that rounding.
    it.ValorProduto = TMoeda::FromDouble(quantidade * static_cast<double>(unitarioCentavos) / 100).Centavos();
    it.Desconto = TMoeda::FromCentavos(descontoCentavos);
    it.Csosn = QStringLiteral("102");
    it.CstIcms = QStringLiteral("00");
    it.AliquotaIcms = 18;
    it.CstPis = QStringLiteral("49");
    it.CstCofins = QStringLiteral("49");
    return it;
}

// A sale of two items paid in cash, by a Simples Nacional company in Goiás, in homologação.
TDadosNfce Venda() {
    TDadosNfce d = TesteFiscal::VendaGoiania(QStringLiteral("12345678000195"), 123);
    d.Emitente.NomeFantasia = QStringLiteral("Bom Preço");
    d.Emitente.Fone = QStringLiteral("6232120000");
    d.Itens << Item(QStringLiteral("1"), 2, 1990) << Item(QStringLiteral("2"), 1.5, 899);
    // The second item has no barcode and its own description and unit, so tests can tell it from
    // the first.
    d.Itens[1].Ean.clear();
    d.Itens[1].Descricao = QStringLiteral("Queijo minas kg");
    d.Itens[1].Unidade = QStringLiteral("KG");
    d.Pagamentos << TPagamentoNfce{QStringLiteral("01"), TMoeda::FromCentavos(6000)};
    // The change comes from the finished item list, so the sale closes exactly. A test that alters
    // prices, discounts or items afterwards must call Pagar again, or the payments no longer match
    // the total.
    d.Troco = TMoeda::FromCentavos(6000) - NfceXml::ValorTotal(d);
    return d;
}

// Makes the payments close on the total: `meios` share it evenly, the first takes the remainder plus
// `troco`.
void Pagar(TDadosNfce &d, const QStringList &meios, qint64 trocoCentavos) {
    // Raw counts hundredths of a cent, hence the division by 100. The list of payment codes must
    // not be empty, since its size is the next divisor.
    const qint64 total = NfceXml::ValorTotal(d).Raw() / 100;
    const qint64 parte = total / meios.size();
    d.Pagamentos.clear();
    for (int i = 0; i < meios.size(); ++i) {
        // With a total of 10000, three payments and 100 of change, each share is 3333 and the
        // first is 10000 - 6666 + 100 = 3434. The three add up to 10100, the total plus the
        // change.
        const qint64 v = i == 0 ? total - parte * (meios.size() - 1) + trocoCentavos : parte;
        d.Pagamentos << TPagamentoNfce{meios[i], TMoeda::FromCentavos(v)};
    }
    d.Troco = TMoeda::FromCentavos(trocoCentavos);
}

// Looks at any depth, in document order. An absent element gives an empty string rather than an
// error, so a test that needs the element to exist has to check for content.
QString Texto(const QDomDocument &doc, const QString &tag, int i = 0) {
    return doc.elementsByTagName(tag).item(i).toElement().text();
}

} // namespace

// initTestCase fills the paths kept here and Qt Test runs it before anything else, so the test and
// data functions can rely on them. If it fails, no test runs.
class TstNfceXml : public QObject {
    Q_OBJECT
    QTemporaryDir Tmp;
    QString Esquemas; // empty: unavailable (no network, no cache)
    QString Pfx, Pem, PfxSemChave;

    // Returns the full path, or an empty string when the file cannot be opened. The QFile closes
    // as the function returns, so an outside command started afterwards reads the complete
    // content. An earlier file of the same name is overwritten.
    QString Gravar(const QString &nome, const QByteArray &conteudo) {
        const QString caminho = Tmp.filePath(nome);
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write(conteudo);
        return caminho;
    }

    // Validates against nfe_v4.00.xsd; the messages of xmllint on failure.
    TSaida Validar(const QByteArray &xml) {
        const QString arq = Gravar(QStringLiteral("validar.xml"), xml);
        return Rodar(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                                 Esquemas + QStringLiteral("/nfe_v4.00.xsd"), arq});
    }

    // The signature refers to infNFe by its Id, and without a DTD xmlsec1 does not know which
    // attribute is an identifier: the --id-attr option tells it. The test's certificate is
    // self-supplied as the trusted one, so no system store is needed.
    TSaida Verificar(const QByteArray &xml) {
        const QString arq = Gravar(QStringLiteral("verificar.xml"), xml);
        return Rodar(QStringLiteral("xmlsec1"),
                     {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), Pem,
                      QStringLiteral("--id-attr:Id"), QStringLiteral("infNFe"), arq});
    }

    // Builds, signs and adds the QR code in one call with fixed arguments, so two results differ
    // only through the sale's data.
    TNfceEmitida Emitir(const TDadosNfce &d) {
        return NfceXml::Emitir(d, {Pfx, KSenha}, QStringLiteral("000001"),
                               QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), KUrlQr, KUrlChave);
    }

private slots:
    void initTestCase() {
        QVERIFY(Tmp.isValid());
        QString erro;
        Esquemas = TesteFiscal::Esquemas(erro);
        // Two outcomes are kept apart: an error message stops the whole run, while an empty path
        // without a message only makes the schema test skip itself.
        if (!erro.isEmpty()) QFAIL(qPrintable(erro));

        // The test's own A1 certificate, and the same certificate in a PKCS#12 without its key.
        const TesteFiscal::TCertificado c =
            TesteFiscal::CriarCertificado(Tmp.path(), KSenha, QStringLiteral("12345678000195"));
        QVERIFY2(c.Erro.isEmpty(), qPrintable(c.Erro));
        Pem = c.Pem;
        Pfx = c.Pfx;
        PfxSemChave = Tmp.filePath(QStringLiteral("semchave.pfx"));
        // The keyless file gets the same password, so a refusal of it can only be about the
        // missing key.
        const TSaida s = TesteFiscal::ExportarSemChave(Pem, PfxSemChave, KSenha);
        QVERIFY2(s.Codigo == 0, qPrintable(s.Texto));
    }

    // Signed documents with their QR code, for the sales a store makes, pass the official schemas.
    void esquema_data() {
        // Each row stores its own copy of the sale, so the one variable can be changed and reused
        // for the next row.
        QTest::addColumn<TDadosNfce>("dados");
        TDadosNfce d = Venda();
        QTest::newRow("simples, dinheiro com troco, homologação") << d;

        d = Venda();
        // Under this regime the items are described by CstIcms instead of Csosn. The four items
        // then take a different ICMS code each, and their PIS and COFINS codes cover taxed,
        // untaxed and other cases.
        d.Emitente.Crt = 3;
        d.Itens[0].CstIcms = QStringLiteral("00");
        d.Itens[1].CstIcms = QStringLiteral("60");
        d.Itens << Item(QStringLiteral("3"), 1, 500) << Item(QStringLiteral("4"), 3, 333);
        d.Itens[2].CstIcms = QStringLiteral("40");
        d.Itens[3].CstIcms = QStringLiteral("90");
        d.Itens[3].AliquotaIcms = 12.5;
        d.Itens[0].CstPis = d.Itens[0].CstCofins = QStringLiteral("01");
        d.Itens[0].AliquotaPis = 1.65;
        d.Itens[0].AliquotaCofins = 7.6;
        d.Itens[1].CstPis = d.Itens[1].CstCofins = QStringLiteral("06");
        d.Itens[2].CstPis = d.Itens[2].CstCofins = QStringLiteral("99");
        // Given with its punctuation, as typed at a till; the document has to carry bare digits to
        // pass the schema.
        d.DocumentoConsumidor = QStringLiteral("529.982.247-25");
        d.TpAmb = 1;
        // Comes after the items are complete, because the payment is worked out from their total.
        Pagar(d, {QStringLiteral("04")}, 0);
        QTest::newRow("normal, CPF, débito, produção") << d;

        d = Venda();
        d.Itens[0].Quantidade = 2;
        d.Itens[0].Unidade = QStringLiteral("CX12");
        d.Itens[0].ValorUnitario = TMoeda::FromCentavos(4590);
        d.Itens[0].ValorProduto = TMoeda::FromCentavos(9180);
        // Two boxes at 45.90 make 91.80, and 1.81 off leaves 89.99.
        d.Itens[0].Desconto = TMoeda::FromCentavos(181);
        d.Itens[1].Csosn = QStringLiteral("500");
        // A fractional quantity whose product is not whole cents (0.375 x 2990 = 1121.25), and an
        // item whose discount equals its value, leaving a net of zero.
        d.Itens << Item(QStringLiteral("5"), 0.375, 2990) << Item(QStringLiteral("6"), 1, 1000, 1000);
        d.Itens[2].Csosn = QStringLiteral("900");
        d.Itens[3].Csosn = QStringLiteral("103");
        d.Itens[0].ValorTributos = TMoeda::FromCentavos(2345);
        d.DocumentoConsumidor = QStringLiteral("11.222.333/0001-81");
        Pagar(d,
              {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
               QStringLiteral("17"), QStringLiteral("99")},
              730);
        QTest::newRow("caixa com fator, descontos, CNPJ, todos os meios com troco") << d;

        d = Venda();
        d.TpEmis = 9;
        d.Contingencia = d.Emissao.addSecs(-600);
        d.Justificativa = QStringLiteral("Sem conexão com a SEFAZ — internet fora do ar");
        // In homologação the first item's description is replaced by the state's text, so these
        // stray blanks reach the XML only in the next row, which reuses this sale in produção.
        d.Itens[0].Descricao = QStringLiteral("  Pão\tfrancês\n  ");
        QTest::newRow("contingência off-line") << d;

        // The sale is not rebuilt here: the contingency mode, the justification and the untidy
        // description carry over from the row above.
        d.TpAmb = 1;
        // At four hours behind UTC this moment is already 03:59:59 of 1 January 2027 in UTC. The
        // QR code must still carry day 31, so a conversion to UTC would show up here.
        d.Emissao = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59), Qt::OffsetFromUTC, -4 * 3600);
        d.Contingencia = d.Emissao.addSecs(-60);
        QTest::newRow("contingência, produção, último dia do ano") << d;
    }
    void esquema() {
        QFETCH(TDadosNfce, dados);
        if (Esquemas.isEmpty()) QSKIP("Esquemas da NF-e indisponíveis: sem rede e sem cópia em cache.");
        const TNfceEmitida n = Emitir(dados);
        const TSaida v = Validar(n.Xml);
        QVERIFY2(v.Codigo == 0, qPrintable(v.Texto + QString::fromUtf8(n.Xml)));
        // No blank may touch a tag and no line break may appear anywhere, which also covers the
        // signature's base64 and the untidy description above.
        QVERIFY2(!n.Xml.contains("> ") && !n.Xml.contains(" <") && !n.Xml.contains('\n'), n.Xml.constData());
        const TSaida s = Verificar(n.Xml); // infNFeSupl sits outside what is signed
        QVERIFY2(s.Codigo == 0, qPrintable(s.Texto));

        QDomDocument doc;
        QVERIFY(doc.setContent(n.Xml, true));
        // The Id is the access key behind a fixed prefix, and it is what the signature's Reference
        // points at.
        QCOMPARE(
            doc.documentElement().firstChildElement(QStringLiteral("infNFe")).attribute(QStringLiteral("Id")),
            QStringLiteral("NFe") + n.Chave);
        QCOMPARE(Texto(doc, QStringLiteral("cDV")), n.Chave.right(1));
        // The parser has undone the escaping, so the text is compared with the plain QR code
        // address.
        QCOMPARE(Texto(doc, QStringLiteral("qrCode")), n.QrCode);
        QCOMPARE(Texto(doc, QStringLiteral("urlChave")), KUrlChave);
        QCOMPARE(Texto(doc, QStringLiteral("DigestValue")), n.DigestValue);
        // Only the signer's certificate goes into the document, not a chain.
        QCOMPARE(doc.elementsByTagName(QStringLiteral("X509Certificate")).size(), 1);
        QCOMPARE(doc.elementsByTagName(QStringLiteral("det")).size(), dados.Itens.size());
        QCOMPARE(doc.elementsByTagName(QStringLiteral("dest")).size(),
                 dados.DocumentoConsumidor.isEmpty() ? 0 : 1);
        if (dados.TpEmis == 9) {
            // The QR code carries the day of dhEmi as written, vNF as written and the written DigestValue.
            const QStringList campos = n.QrCode.section(QStringLiteral("?p="), 1).split(QLatin1Char('|'));
            QCOMPARE(campos.size(), 8);
            QCOMPARE(campos[0], n.Chave);
            QCOMPARE(campos[2], QString::number(dados.TpAmb));
            // In a date written as 2026-12-31T23:59:59, the two characters from position 8 are the
            // day, 31.
            QCOMPARE(campos[3], Texto(doc, QStringLiteral("dhEmi")).mid(8, 2));
            QCOMPARE(campos[4], Texto(doc, QStringLiteral("vNF")));
            // The field is the hexadecimal form of the base64 text, not of the hash itself: 20
            // hash bytes make 28 base64 characters and so 56 hexadecimal digits.
            QCOMPARE(QByteArray::fromHex(campos[5].toLatin1()), n.DigestValue.toLatin1());
            QVERIFY(!Texto(doc, QStringLiteral("dhCont")).isEmpty());
        } else {
            QCOMPARE(n.QrCode.section(QLatin1Char('|'), 0, 0), KUrlQr + QStringLiteral("?p=") + n.Chave);
        }
    }

    // Homologação: the state's fixed texts in the first item and the consumer's name; produção keeps them.
    void textosDeHomologacao() {
        TDadosNfce d = Venda();
        d.DocumentoConsumidor = QStringLiteral("52998224725");
        QDomDocument doc;
        QVERIFY(doc.setContent(NfceXml::Montar(d)));
        QCOMPARE(Texto(doc, QStringLiteral("xProd"), 0), QString::fromLatin1(KTextoHomologacaoItem));
        QCOMPARE(Texto(doc, QStringLiteral("xProd"), 1), QStringLiteral("Queijo minas kg"));
        // Index 1, because the issuer's own xNome comes first in the document.
        QCOMPARE(Texto(doc, QStringLiteral("xNome"), 1), QString::fromLatin1(KTextoHomologacaoDest));
        QVERIFY(QString::fromLatin1(KTextoHomologacaoDest).size() <= 60);
        d.TpAmb = 1;
        QVERIFY(doc.setContent(NfceXml::Montar(d)));
        QCOMPARE(Texto(doc, QStringLiteral("xProd"), 0),
                 QStringLiteral("Café torrado & moído \"Tradição\" 500g"));
        // The search is limited to dest, as the issuer's xNome is there in both environments.
        QCOMPARE(doc.elementsByTagName(QStringLiteral("dest"))
                     .item(0)
                     .toElement()
                     .elementsByTagName(QStringLiteral("xNome"))
                     .size(),
                 0);
    }

    // ICMSTot is the exact sum of the items, whose taxes are rounded to cents one by one.
    void totaisExatos_data() {
        QTest::addColumn<QList<qint64>>("unitarios"); // cents, quantity 3 each, 1 cent discount on odd items
        QTest::addColumn<double>("aliquota");
        QTest::newRow("18%") << QList<qint64>{333, 101, 7, 1999, 1} << 18.0;
        QTest::newRow("7%") << QList<qint64>{17, 29, 3, 55} << 7.0;
        // Before the one-cent discount the items are worth 297, 3 and 3 cents. At 12.5% they give
        // 37.125, 0.375 and 0.375, rounded to 37, 0 and 0, while the whole 303 would give 37.875,
        // rounded to 38. This row therefore tells a sum of rounded items from a rounded sum.
        QTest::newRow("12,5%") << QList<qint64>{99, 1, 1} << 12.5;
    }
    void totaisExatos() {
        QFETCH(QList<qint64>, unitarios);
        QFETCH(double, aliquota);
        TDadosNfce d = Venda();
        d.Emitente.Crt = 3;
        d.Itens.clear();
        for (int i = 0; i < unitarios.size(); ++i) {
            d.Itens << Item(QString::number(i + 1), 3, unitarios[i], i % 2);
            d.Itens.last().AliquotaIcms = aliquota;
            d.Itens.last().CstPis = d.Itens.last().CstCofins = QStringLiteral("01");
            d.Itens.last().AliquotaPis = 1.65;
            d.Itens.last().AliquotaCofins = 7.6;
        }
        // The items were replaced, so the payment made by Venda no longer fits and Montar would
        // refuse the sale.
        Pagar(d, {QStringLiteral("01")}, 0);
        QDomDocument doc;
        QVERIFY(doc.setContent(NfceXml::Montar(d)));
        // The expected sums, from the written item values read back as whole cents.
        auto centavos = [](const QString &s) { return qRound64(s.toDouble() * 100); };
        const QDomElement tot = doc.elementsByTagName(QStringLiteral("ICMSTot")).item(0).toElement();
        auto total = [&](const char *t) { return centavos(tot.firstChildElement(QLatin1String(t)).text()); };
        for (const char *campo : {"vBC", "vICMS", "vProd", "vDesc", "vPIS", "vCOFINS"}) {
            qint64 soma = 0;
            const QDomNodeList dets = doc.elementsByTagName(QStringLiteral("det"));
            for (int i = 0; i < dets.size(); ++i) {
                // An item that does not write the field adds nothing to the sum.
                const QDomNodeList nos = dets.item(i).toElement().elementsByTagName(QLatin1String(campo));
                // vBC appears in ICMS, PIS and COFINS: the ICMS base is the first.
                if (!nos.isEmpty()) soma += centavos(nos.item(0).toElement().text());
            }
            QCOMPARE(total(campo), soma);
        }
        // Worked out again from the input, not from the XML, so an error shared by the items and
        // the totals is caught too. For the 7% row this gives 312 cents of products, 2 of discount
        // and a vNF of 310.
        qint64 vProd = 0, vDesc = 0;
        for (qsizetype i = 0; i < unitarios.size(); ++i) {
            vProd += 3 * unitarios[i];
            vDesc += i % 2;
        }
        QCOMPARE(total("vProd"), vProd);
        QCOMPARE(total("vNF"), vProd - vDesc);
        // Each item's ICMS is its base at the rate, rounded half up to cents.
        const QDomNodeList icms = doc.elementsByTagName(QStringLiteral("ICMS00"));
        for (int i = 0; i < icms.size(); ++i) {
            const qint64 base = centavos(icms.item(i).firstChildElement(QStringLiteral("vBC")).text());
            // The tiny addition lifts a product that binary arithmetic left just under half a
            // cent, so it still rounds up.
            const qint64 esperado = qRound64(static_cast<double>(base) * aliquota / 100.0 + 1e-9);
            QCOMPARE(centavos(icms.item(i).firstChildElement(QStringLiteral("vICMS")).text()), esperado);
        }
    }

    // Data that cannot make a valid document is refused with a message, not written.
    void dadosRecusados_data() {
        // Each row spoils one thing in a valid sale and gives a fragment of the expected message.
        // Messages number items from 1, so Itens[1] is "Item 2".
        QTest::addColumn<TDadosNfce>("dados");
        QTest::addColumn<QString>("mensagem");
        TDadosNfce d = Venda();
        d.DocumentoConsumidor = QStringLiteral("1234");
        QTest::newRow("documento") << d << QStringLiteral("CPF (11 dígitos) ou um CNPJ");
        d = Venda();
        d.Itens[1].Csosn = QStringLiteral("101");
        QTest::newRow("csosn") << d << QStringLiteral("Item 2: CSOSN \"101\" não suportado");
        d = Venda();
        d.Emitente.Crt = 3;
        d.Itens[0].CstIcms = QStringLiteral("20");
        QTest::newRow("cst icms") << d << QStringLiteral("Item 1: CST do ICMS \"20\"");
        d = Venda();
        d.Itens[0].CstPis = QString();
        QTest::newRow("cst pis") << d << QStringLiteral("Item 1: CST do PIS");
        d = Venda();
        // One cent too much change is enough for the payments to be refused.
        d.Troco = d.Troco + TMoeda::FromCentavos(1);
        QTest::newRow("pagamento") << d << QStringLiteral("não fecham com o total");
        d = Venda();
        d.TpEmis = 9;
        // The start of the contingency is filled in so that only the justification, 8 characters
        // long, is at fault.
        d.Contingencia = d.Emissao;
        d.Justificativa = QStringLiteral("sem rede");
        QTest::newRow("justificativa") << d << QStringLiteral("de 15 a 256 caracteres");
        d = Venda();
        // A discount one cent above the product also changes the total, so the payments stop
        // closing as well. The message expected is the item's, which means items must be checked
        // before payments.
        d.Itens[0].Desconto = d.Itens[0].ValorProduto + TMoeda::FromCentavos(1);
        QTest::newRow("desconto") << d << QStringLiteral("Item 1: o desconto");
    }
    void dadosRecusados() {
        QFETCH(TDadosNfce, dados);
        QFETCH(QString, mensagem);
        // Only std::invalid_argument counts as a refusal; another exception type would escape and
        // fail the test.
        try {
            NfceXml::Montar(dados);
            QFAIL("aceitou");
        } catch (const std::invalid_argument &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(mensagem), e.what());
        }
    }

    // xmlsec1 accepts the signature; any change inside infNFe after signing breaks it.
    void assinatura() {
        const QByteArray assinado = AssinaturaNfce::Assinar(NfceXml::Montar(Venda()), Pfx, KSenha);
        TSaida s = Verificar(assinado);
        QVERIFY2(s.Codigo == 0, qPrintable(s.Texto));
        QVERIFY(assinado.contains("<Reference URI=\"#NFe"));
        QVERIFY(!assinado.contains('\n'));
        QByteArray alterado = assinado;
        // Puts a digit in front of the total, which leaves the XML well formed, so the
        // verification can fail only because the signed content changed.
        alterado.replace("<vNF>", "<vNF>1");
        // Without this check a replacement that found nothing would leave the valid document in
        // place and confuse the result below.
        QVERIFY(alterado != assinado);
        s = Verificar(alterado);
        QVERIFY2(s.Codigo != 0, qPrintable(s.Texto));
        const QString digest = AssinaturaNfce::DigestValue(assinado);
        // A SHA-1 digest is 20 bytes long.
        QCOMPARE(QByteArray::fromBase64(digest.toLatin1()).size(), 20);
    }

    void certificadoRecusado_data() {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("senha errada")
            << Pfx << QStringLiteral("errada") << QStringLiteral("Senha do certificado digital incorreta.");
        QTest::newRow("arquivo ausente") << Tmp.filePath(QStringLiteral("nada.pfx")) << KSenha
                                         << QStringLiteral("Arquivo do certificado digital não encontrado");
        QTest::newRow("sem chave privada")
            << PfxSemChave << KSenha << QStringLiteral("O certificado digital não contém a chave privada.");
        // The PEM holds the same certificate, but in another container format.
        QTest::newRow("não é PKCS#12")
            << Pem << KSenha << QStringLiteral("não é um certificado A1 (PKCS#12) válido");
    }
    void certificadoRecusado() {
        QFETCH(QString, arquivo);
        QFETCH(QString, senha);
        QFETCH(QString, mensagem);
        // A key already kept for this file must not let a wrong password through.
        AssinaturaNfce::Assinar(NfceXml::Montar(Venda()), Pfx, KSenha);
        try {
            AssinaturaNfce::Assinar(NfceXml::Montar(Venda()), arquivo, senha);
            QFAIL("assinou");
        } catch (const ECertificadoNfce &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(mensagem), e.what());
            // The password must not leak into a message that may end up on screen or in a log.
            QVERIFY(!QString::fromUtf8(e.what()).contains(senha));
        }
    }

    // The kept key makes the next signature fast; a changed file is read again.
    void chaveGuardada() {
        const QByteArray xml = NfceXml::Montar(Venda());
        AssinaturaNfce::Assinar(xml, Pfx, KSenha);
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 20; ++i)
            AssinaturaNfce::Assinar(xml, Pfx, KSenha);
        // Nanoseconds over 20 documents and a million per millisecond: 120,000,000 ns would print
        // 6.00. The timings are only reported and no limit is enforced, so a slow machine does not
        // fail the test.
        qInfo("assinatura: %.2f ms por documento", static_cast<double>(t.nsecsElapsed()) / 20e6);
        TDadosNfce grande = Venda();
        // 48 items join the two of the sale to make 50.
        for (int i = 2; i < 50; ++i)
            grande.Itens << Item(QString::number(i + 1), 1, 100 + i);
        Pagar(grande, {QStringLiteral("01")}, 0);
        Emitir(grande);
        t.restart();
        for (int i = 0; i < 10; ++i)
            Emitir(grande);
        qInfo("50 itens, montar + assinar + QR Code: %.2f ms", static_cast<double>(t.nsecsElapsed()) / 10e6);
        const QString copia = Tmp.filePath(QStringLiteral("trocado.pfx"));
        QVERIFY(QFile::copy(Pfx, copia));
        // Has to succeed first, so that a key is already kept for this path when the file changes.
        AssinaturaNfce::Assinar(xml, copia, KSenha);
        // QFile::copy does not overwrite, so the old file must go before the new one takes its
        // name.
        QVERIFY(QFile::remove(copia));
        QVERIFY(QFile::copy(PfxSemChave, copia));
        QFile f(copia);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Both copies may be written within the same clock tick; a time five seconds ahead makes
        // the change visible. ReadWrite leaves the content intact while the time is set.
        f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
        f.close();
        // The new file has no key but the same password, so a signature here could only have come
        // from the old key.
        QVERIFY_THROWS_EXCEPTION(ECertificadoNfce, AssinaturaNfce::Assinar(xml, copia, KSenha));
    }

    // Several tills' threads signing at once, the first of them loading the key: RSA-SHA1 with PKCS#1
    // v1.5 is deterministic, so every thread gets the same bytes.
    void assinaturaConcorrente() {
        // Drops the keys kept by earlier tests, so the threads meet while the key is still to be
        // loaded.
        AssinaturaNfce::EsquecerCertificados();
        const QByteArray xml = NfceXml::Montar(Venda());
        // Sized before the threads start and not shared with another list, so each thread writes
        // to its own slot and nothing is reallocated meanwhile.
        QList<QByteArray> saidas(4);
        std::vector<std::thread> fios;
        for (int i = 0; i < 4; ++i)
            fios.emplace_back([&, i] {
                // An exception leaving a thread's function would end the whole program. Swallowed
                // here, it leaves an empty slot that the comparisons below report.
                try {
                    saidas[i] = AssinaturaNfce::Assinar(xml, Pfx, KSenha);
                } catch (...) {
                }
            });
        // All threads are joined before the first check, because a failing check returns at once
        // and destroying a running std::thread also ends the program.
        for (std::thread &f : fios)
            f.join();
        // Without this, four failures would compare as equal.
        QVERIFY(!saidas[0].isEmpty());
        for (int i = 1; i < 4; ++i)
            QCOMPARE(saidas[i], saidas[0]);
        const TSaida s = Verificar(saidas[0]);
        QVERIFY2(s.Codigo == 0, qPrintable(s.Texto));
    }

    // cEAN carries the barcode only when it is a GTIN with a right check digit.
    void gtin_data() {
        QTest::addColumn<QString>("ean");
        QTest::addColumn<QString>("cean");
        QTest::newRow("EAN-13") << QStringLiteral("7891000315507") << QStringLiteral("7891000315507");
        QTest::newRow("EAN-8") << QStringLiteral("96385074") << QStringLiteral("96385074");
        // A 12-digit code keeps its length and leading zero; it is not padded to 13.
        QTest::newRow("UPC-A") << QStringLiteral("036000291452") << QStringLiteral("036000291452");
        // With weights 1 and 3 the first twelve digits add up to 73, so the check digit is 7 and a
        // final 8 is wrong.
        QTest::newRow("dígito errado") << QStringLiteral("7891000315508") << QStringLiteral("SEM GTIN");
        QTest::newRow("código interno") << QStringLiteral("20001") << QStringLiteral("SEM GTIN");
        QTest::newRow("vazio") << QString() << QStringLiteral("SEM GTIN");
    }
    void gtin() {
        QFETCH(QString, ean);
        QFETCH(QString, cean);
        TDadosNfce d = Venda();
        // The second item is used, so the results are read at index 1 below.
        d.Itens[1].Ean = ean;
        QDomDocument doc;
        QVERIFY(doc.setContent(NfceXml::Montar(d)));
        QCOMPARE(Texto(doc, QStringLiteral("cEAN"), 1), cean);
        QCOMPARE(Texto(doc, QStringLiteral("cEANTrib"), 1), cean);
    }

    // infNFeSupl goes between infNFe and Signature, once.
    void suplementar() {
        // Starts from a signed document without the supplement, and uses an address with
        // characters that XML reserves.
        const QByteArray assinado = AssinaturaNfce::Assinar(NfceXml::Montar(Venda()), Pfx, KSenha);
        const QByteArray com =
            NfceXml::InserirSuplementar(assinado, QStringLiteral("https://x/qrcode?p=1&a=<b>"), KUrlChave);
        const qsizetype supl = com.indexOf("<infNFeSupl>");
        // A missing tag gives position -1, so these two comparisons also fail when the supplement
        // or the signature is absent.
        QVERIFY(supl > com.indexOf("</infNFe>"));
        QVERIFY(supl < com.indexOf("<Signature"));
        // A bare ">" is legal in XML text, so both spellings are accepted; the ampersand and "<"
        // must be escaped.
        QVERIFY(com.contains("p=1&amp;a=&lt;b>") || com.contains("p=1&amp;a=&lt;b&gt;"));
        // The document already has its supplement, so a second one is refused; the next check
        // refuses a document not yet signed.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 NfceXml::InserirSuplementar(com, QStringLiteral("x"), KUrlChave));
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            NfceXml::InserirSuplementar(NfceXml::Montar(Venda()), QStringLiteral("x"), KUrlChave));
    }
};

// Runs without a graphical application, so no display is needed. The moc include that follows is
// required because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TstNfceXml)
#include "tst_nfce_xml.moc"

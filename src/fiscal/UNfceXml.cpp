/*
 * Builds the XML of an NFC-e from the sale's data, has it signed and adds the QR Code. Montar
 * checks the data, forms the access key and passes both to a writer that emits the groups in
 * sequence, adding up the totals as it writes the items. Emitir then signs that XML, makes the QR
 * Code and inserts it without touching the signed part. Data that cannot go on the document raises
 * an exception, so no partial XML is returned.
 */
#include "UNfceXml.h"

#include "UAssinaturaNfce.h"
#include "UChaveAcesso.h"
#include "UQrCodeNfce.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>
#include <cmath>
#include <stdexcept>

namespace NfceXml {

namespace {

const QString KNamespaceNfe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// Throws with the text in UTF-8, the encoding in which the queue's handler reads e.what() back.
[[noreturn]] void Falha(const QString &mensagem) {
    throw std::invalid_argument(mensagem.toStdString());
}

// Money with a point and two decimals ("1234.50"), from whole cents.
QString Valor(TMoeda m) {
    // Raw() counts ten-thousandths, so dividing by 100 gives whole cents: 1234.50 is 12345000 raw,
    // then 123450 cents, written "1234.50". The sign is set apart because -5 cents divided by 100
    // is 0 and would lose it; this way it comes out as "-0.05".
    const std::int64_t centavos = m.Centavos().Raw() / 100;
    const std::int64_t absoluto = centavos < 0 ? -centavos : centavos;
    return QStringLiteral("%1%2.%3")
        .arg(centavos < 0 ? QStringLiteral("-") : QString())
        .arg(absoluto / 100)
        .arg(absoluto % 100, 2, 10, QLatin1Char('0'));
}

// A unit price with its four decimals (vUnCom takes up to ten).
QString ValorUnitario(TMoeda m) {
    return m.ToDecimalText();
}

QString Quantidade(double q) {
    // QString::number ignores the machine's locale, so the separator is a point: 1.5 becomes
    // "1.5000".
    return QString::number(q, 'f', 4);
}

// A rate in percent: two decimals, four when it has more.
QString Aliquota(double p) {
    // 18 gives 1800, a whole number, and is written "18.00"; 7.125 gives 712.5 and is written
    // "7.1250". The tolerance absorbs the binary error of a double, which would otherwise turn
    // some two-decimal rates into four.
    const double centesimos = p * 100;
    return QString::number(p, 'f', std::abs(centesimos - std::round(centesimos)) < 1e-6 ? 2 : 4);
}

TMoeda Percentual(TMoeda base, double aliquota) {
    // Rounds to the cent for one item at a time, so a total is the sum of the rounded values
    // printed on the items, not a percentage of the total base.
    return base.Percentual(TMoeda::FromDouble(aliquota), TMoeda::TArredondamento::Centavo);
}

// A text as the schema's TString takes it: characters of Latin-1 only, no control characters, single
// spaces, nothing at either end, at most `maximo` characters.
QString Texto(const QString &s, int maximo) {
    QString r;
    r.reserve(s.size());
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        // Control characters become spaces instead of vanishing, so that a line break doesn't join
        // two words; simplified() later collapses the extra ones.
        if (u < 0x20 || (u >= 0x7f && u < 0xa0)) {
            r += QLatin1Char(' ');
        } else if (u <= 0xff) {
            r += c;
        } else if (u == 0x2018 || u == 0x2019) {
            r += QLatin1Char('\'');
        } else if (u == 0x201c || u == 0x201d) {
            r += QLatin1Char('"');
        } else if (u == 0x2013 || u == 0x2014) {
            r += QLatin1Char('-');
        } else {
            // Letters with marks Latin-1 lacks keep their base letter; anything else becomes a space.
            const QString decomposto = QString(c).normalized(QString::NormalizationForm_KD);
            // The decomposed form starts with the base letter, so U+0151 (o with double acute)
            // gives "o". A character whose decomposition doesn't start with visible ASCII ends up
            // as a space.
            if (!decomposto.isEmpty() && decomposto.front().unicode() > 0x20 &&
                decomposto.front().unicode() <= 0x7e)
                r += decomposto.front();
            else
                r += QLatin1Char(' ');
        }
    }
    // Blanks are collapsed before the cut so that the limit counts the final characters. The cut
    // may fall just after a space, hence the second trim: "ab cd" cut at 3 gives "ab ", then "ab".
    r = r.simplified();
    if (r.size() > maximo) r = r.left(maximo).trimmed();
    return r;
}

QString SoDigitos(const QString &s) {
    QString r;
    for (const QChar c : s)
        if (c.isDigit()) r += c;
    return r;
}

// The barcode when it may go on the document as a GTIN, else "SEM GTIN": a wrong GTIN gets the
// document refused.
QString Gtin(const QString &ean) {
    return GtinValido(ean) ? ean : QStringLiteral("SEM GTIN");
}

// What one item adds to the totals.
struct TTotais {
    // Running sums over all the items: Det and the tax methods add to them, Total and Pag read
    // them.
    TMoeda BcIcms, Icms, Produtos, Descontos, Pis, Cofins, Tributos;
};

// Good for one document: the output and the sums are not reset, so a second Escrever would append
// to the first. It refers to the caller's data without copying it, so that data must outlive the
// writer.
class TEscritor {
public:
    TEscritor(const TDadosNfce &d, const QString &chave) : D(d), Chave(chave), W(&Saida) {
        // Indentation would become whitespace inside the content the signature covers.
        W.setAutoFormatting(false);
    }

    QByteArray Escrever() {
        W.writeStartElement(QStringLiteral("NFe"));
        // Called right after the start of NFe, so the declaration lands on that element and its
        // children inherit it.
        W.writeDefaultNamespace(KNamespaceNfe);
        W.writeStartElement(QStringLiteral("infNFe"));
        W.writeAttribute(QStringLiteral("versao"), QStringLiteral("4.00"));
        W.writeAttribute(QStringLiteral("Id"), QStringLiteral("NFe") + Chave);
        // The groups follow the sequence the schema demands. Total and Pag also depend on the
        // items having been written, since they read the sums left by Det.
        Ide();
        Emit();
        Dest();
        for (int i = 0; i < D.Itens.size(); ++i)
            Det(i);
        Total();
        W.writeStartElement(QStringLiteral("transp"));
        Campo("modFrete", QStringLiteral("9"));
        W.writeEndElement();
        Pag();
        W.writeEndElement(); // infNFe
        W.writeEndElement(); // NFe
        return Saida;
    }

private:
    const TDadosNfce &D;
    const QString Chave;
    QByteArray Saida;
    QXmlStreamWriter W;
    TTotais T;

    // writeTextElement escapes markup characters, so callers pass plain text.
    void Campo(const char *nome, const QString &valor) { W.writeTextElement(QLatin1String(nome), valor); }

    void Ide() {
        W.writeStartElement(QStringLiteral("ide"));
        Campo("cUF", QString::number(D.CUf));
        // Padded to eight digits: 1234 becomes "00001234".
        Campo("cNF", QStringLiteral("%1").arg(D.CodigoNumerico, 8, 10, QLatin1Char('0')));
        Campo("natOp", QStringLiteral("VENDA"));
        Campo("mod", QStringLiteral("65"));
        Campo("serie", QString::number(D.Serie));
        Campo("nNF", QString::number(D.Numero));
        Campo("dhEmi", DataHora(D.Emissao));
        Campo("tpNF", QStringLiteral("1"));
        Campo("idDest", QStringLiteral("1"));
        Campo("cMunFG", D.Emitente.CodigoMunicipio);
        Campo("tpImp", QStringLiteral("4"));
        Campo("tpEmis", QString::number(D.TpEmis));
        // The check digit is the key's last digit, taken from the key itself so that the two
        // cannot differ.
        Campo("cDV", Chave.right(1));
        Campo("tpAmb", QString::number(D.TpAmb));
        Campo("finNFe", QStringLiteral("1"));
        Campo("indFinal", QStringLiteral("1"));
        Campo("indPres", QStringLiteral("1"));
        Campo("procEmi", QStringLiteral("0"));
        Campo("verProc", Texto(D.VerProc, 20));
        // The entry time and the reason go only on contingency documents; Montar has already
        // checked both.
        if (D.TpEmis == 9) {
            Campo("dhCont", DataHora(D.Contingencia));
            Campo("xJust", Texto(D.Justificativa, 256));
        }
        W.writeEndElement();
    }

    void Emit() {
        const TEmitenteNfce &e = D.Emitente;
        W.writeStartElement(QStringLiteral("emit"));
        Campo("CNPJ", SoDigitos(e.Cnpj));
        Campo("xNome", Texto(e.RazaoSocial, 60));
        const QString fantasia = Texto(e.NomeFantasia, 60);
        // Tests the cleaned text, so a name made of blanks or unsupported characters leaves the
        // element out instead of writing it empty.
        if (!fantasia.isEmpty()) Campo("xFant", fantasia);
        W.writeStartElement(QStringLiteral("enderEmit"));
        Campo("xLgr", Texto(e.Logradouro, 60));
        Campo("nro", Texto(e.Numero.isEmpty() ? QStringLiteral("S/N") : e.Numero, 60));
        Campo("xBairro", Texto(e.Bairro, 60));
        Campo("cMun", e.CodigoMunicipio);
        Campo("xMun", Texto(e.Municipio, 60));
        Campo("UF", e.Uf);
        Campo("CEP", SoDigitos(e.Cep));
        Campo("cPais", QStringLiteral("1058"));
        Campo("xPais", QStringLiteral("BRASIL"));
        const QString fone = SoDigitos(e.Fone);
        // A phone number outside 6 to 14 digits is dropped without an error, as the element is
        // optional.
        if (fone.size() >= 6 && fone.size() <= 14) Campo("fone", fone);
        W.writeEndElement();
        Campo("IE", SoDigitos(e.Ie));
        Campo("CRT", QString::number(e.Crt));
        W.writeEndElement();
    }

    void Dest() {
        const QString doc = SoDigitos(D.DocumentoConsumidor);
        // A consumer who gave no document leaves the whole group out. Text without a single digit
        // counts as none.
        if (doc.isEmpty()) return;
        W.writeStartElement(QStringLiteral("dest"));
        if (doc.size() == 11)
            Campo("CPF", doc);
        else if (doc.size() == 14)
            Campo("CNPJ", doc);
        else
            Falha(QStringLiteral(
                "O documento do consumidor deve ser um CPF (11 dígitos) ou um CNPJ (14 dígitos)."));
        if (D.TpAmb == 2) Campo("xNome", QString::fromLatin1(KTextoHomologacaoDest));
        Campo("indIEDest", QStringLiteral("9"));
        W.writeEndElement();
    }

    void Det(int i) {
        const TItemNfce &it = D.Itens.at(i);
        // Both amounts are rounded to cents before being subtracted, so the base agrees with the
        // figures printed: 10.00 less 1.50 gives 8.50. The same rounded values feed the totals.
        const TMoeda vProd = it.ValorProduto.Centavos();
        const TMoeda vDesc = it.Desconto.Centavos();
        // A discount equal to the item's value is accepted and leaves a base of zero.
        if (vDesc < TMoeda() || vDesc > vProd)
            Falha(QStringLiteral("Item %1: o desconto deve estar entre zero e o valor do item.").arg(i + 1));
        const TMoeda base = vProd - vDesc;
        T.Produtos = T.Produtos + vProd;
        T.Descontos = T.Descontos + vDesc;

        W.writeStartElement(QStringLiteral("det"));
        W.writeAttribute(QStringLiteral("nItem"), QString::number(i + 1));
        W.writeStartElement(QStringLiteral("prod"));
        Campo("cProd", Texto(it.Codigo, 60));
        const QString gtin = Gtin(it.Ean);
        Campo("cEAN", gtin);
        // In the test environment the first item's description gives way to the fixed text; later
        // items keep their own.
        Campo("xProd",
              i == 0 && D.TpAmb == 2 ? QString::fromLatin1(KTextoHomologacaoItem) : Texto(it.Descricao, 120));
        Campo("NCM", it.Ncm);
        if (!it.Cest.isEmpty()) Campo("CEST", it.Cest);
        Campo("CFOP", it.Cfop);
        const QString unidade = Texto(it.Unidade, 6);
        // The unit, quantity and unit price are written again below as the taxable ones, from the
        // same values.
        Campo("uCom", unidade);
        Campo("qCom", Quantidade(it.Quantidade));
        Campo("vUnCom", ValorUnitario(it.ValorUnitario));
        Campo("vProd", Valor(vProd));
        Campo("cEANTrib", gtin);
        Campo("uTrib", unidade);
        Campo("qTrib", Quantidade(it.Quantidade));
        Campo("vUnTrib", ValorUnitario(it.ValorUnitario));
        if (vDesc > TMoeda()) Campo("vDesc", Valor(vDesc));
        Campo("indTot", QStringLiteral("1"));
        W.writeEndElement(); // prod

        W.writeStartElement(QStringLiteral("imposto"));
        const TMoeda tributos = it.ValorTributos.Centavos();
        // The approximate tax is optional: an item without it writes no element and adds nothing
        // to the total.
        if (tributos > TMoeda()) {
            Campo("vTotTrib", Valor(tributos));
            T.Tributos = T.Tributos + tributos;
        }
        W.writeStartElement(QStringLiteral("ICMS"));
        // Regime 3 is classified by CST; every other regime code takes the CSOSN path. The item's
        // base after discount serves ICMS, PIS and COFINS alike.
        if (D.Emitente.Crt == 3)
            IcmsNormal(i, it, base);
        else
            IcmsSimples(i, it, base);
        W.writeEndElement(); // ICMS
        PisCofins(i, "PIS", it.CstPis, it.AliquotaPis, base, T.Pis);
        PisCofins(i, "COFINS", it.CstCofins, it.AliquotaCofins, base, T.Cofins);
        W.writeEndElement(); // imposto
        W.writeEndElement(); // det
    }

    // Taxed at the full rate: modBC 3 (the operation's value), vBC, pICMS, vICMS.
    void IcmsTributado(const TItemNfce &it, TMoeda base) {
        // A base of 8.50 at 18 percent gives 1.53. The base and the tax join the totals here, so
        // items whose group carries no tax leave vBC and vICMS untouched.
        const TMoeda icms = Percentual(base, it.AliquotaIcms);
        Campo("modBC", QStringLiteral("3"));
        Campo("vBC", Valor(base));
        Campo("pICMS", Aliquota(it.AliquotaIcms));
        Campo("vICMS", Valor(icms));
        T.BcIcms = T.BcIcms + base;
        T.Icms = T.Icms + icms;
    }

    // Several codes share one group: 41 and 50 are written inside ICMS40 with their own code in
    // the CST element. An unsupported code fails here, naming the item by its position from 1.
    void IcmsNormal(int i, const TItemNfce &it, TMoeda base) {
        const QString cst = it.CstIcms.trimmed();
        QString grupo;
        if (cst == QLatin1String("00"))
            grupo = QStringLiteral("ICMS00");
        else if (cst == QLatin1String("40") || cst == QLatin1String("41") || cst == QLatin1String("50"))
            grupo = QStringLiteral("ICMS40");
        else if (cst == QLatin1String("60"))
            grupo = QStringLiteral("ICMS60");
        else if (cst == QLatin1String("90"))
            grupo = QStringLiteral("ICMS90");
        else
            Falha(QStringLiteral(
                      "Item %1: CST do ICMS \"%2\" não suportado na NFC-e (use 00, 40, 41, 50, 60 ou 90).")
                      .arg(i + 1)
                      .arg(cst));
        W.writeStartElement(grupo);
        Campo("orig", QString::number(it.Origem));
        Campo("CST", cst);
        // Code 00 writes the tax fields even at a zero rate, while 90 writes them only when there
        // is a rate.
        if (cst == QLatin1String("00") || (cst == QLatin1String("90") && it.AliquotaIcms > 0))
            IcmsTributado(it, base);
        W.writeEndElement();
    }

    // The counterpart of IcmsNormal for CSOSN: 103, 300 and 400 go inside ICMSSN102 with their own
    // code. Only 900 with a rate above zero brings in the tax fields.
    void IcmsSimples(int i, const TItemNfce &it, TMoeda base) {
        const QString csosn = it.Csosn.trimmed();
        QString grupo;
        if (csosn == QLatin1String("102") || csosn == QLatin1String("103") || csosn == QLatin1String("300") ||
            csosn == QLatin1String("400"))
            grupo = QStringLiteral("ICMSSN102");
        else if (csosn == QLatin1String("500"))
            grupo = QStringLiteral("ICMSSN500");
        else if (csosn == QLatin1String("900"))
            grupo = QStringLiteral("ICMSSN900");
        else
            Falha(QStringLiteral(
                      "Item %1: CSOSN \"%2\" não suportado na NFC-e (use 102, 103, 300, 400, 500 ou 900).")
                      .arg(i + 1)
                      .arg(csosn));
        W.writeStartElement(grupo);
        Campo("orig", QString::number(it.Origem));
        Campo("CSOSN", csosn);
        if (csosn == QLatin1String("900") && it.AliquotaIcms > 0) IcmsTributado(it, base);
        W.writeEndElement();
    }

    // PIS and COFINS alike: by rate (01, 02), not taxed (04 to 09) or other operations (49 to 99).
    void PisCofins(int i, const char *tributo, const QString &cstBruto, double aliquota, TMoeda base,
                   TMoeda &total) {
        // The tax's name builds the element names: "PIS" gives PISAliq, PISNT or PISOutr, and the
        // fields pPIS and vPIS.
        const QString nome = QLatin1String(tributo);
        const QString cst = cstBruto.trimmed();
        bool ok = false;
        // The number alone is not enough: "1" converts to 1 just as "01" does, and the length test
        // below refuses it.
        const int n = cst.toInt(&ok);
        // Listed one by one because the range has gaps: 57 to 59, 68, 69 and 76 to 97 are refused.
        static const QList<int> outras = {49, 50, 51, 52, 53, 54, 55, 56, 60, 61, 62, 63,
                                          64, 65, 66, 67, 70, 71, 72, 73, 74, 75, 98, 99};
        QString grupo;
        if (ok && cst.size() == 2 && (n == 1 || n == 2))
            grupo = nome + QStringLiteral("Aliq");
        else if (ok && cst.size() == 2 && n >= 4 && n <= 9)
            grupo = nome + QStringLiteral("NT");
        else if (ok && cst.size() == 2 && outras.contains(n))
            grupo = nome + QStringLiteral("Outr");
        else
            Falha(QStringLiteral("Item %1: CST do %2 \"%3\" não suportado na NFC-e.")
                      .arg(i + 1)
                      .arg(nome, cst));
        W.writeStartElement(nome);
        W.writeStartElement(grupo);
        Campo("CST", cst);
        // The untaxed group carries nothing but its code. The others write base, rate and value
        // even at a zero rate, and add the value to the sum the caller passed by reference.
        if (!grupo.endsWith(QLatin1String("NT"))) {
            const TMoeda valor = Percentual(base, aliquota);
            Campo("vBC", Valor(base));
            W.writeTextElement(QStringLiteral("p") + nome, Aliquota(aliquota));
            W.writeTextElement(QStringLiteral("v") + nome, Valor(valor));
            total = total + valor;
        }
        W.writeEndElement();
        W.writeEndElement();
    }

    void Total() {
        // Fills the required totals for charges that no item written here carries.
        const QString zero = Valor(TMoeda());
        W.writeStartElement(QStringLiteral("total"));
        W.writeStartElement(QStringLiteral("ICMSTot"));
        Campo("vBC", Valor(T.BcIcms));
        Campo("vICMS", Valor(T.Icms));
        Campo("vICMSDeson", zero);
        Campo("vFCP", zero);
        Campo("vBCST", zero);
        Campo("vST", zero);
        Campo("vFCPST", zero);
        Campo("vFCPSTRet", zero);
        Campo("vProd", Valor(T.Produtos));
        Campo("vFrete", zero);
        Campo("vSeg", zero);
        Campo("vDesc", Valor(T.Descontos));
        Campo("vII", zero);
        Campo("vIPI", zero);
        Campo("vIPIDevol", zero);
        Campo("vPIS", Valor(T.Pis));
        Campo("vCOFINS", Valor(T.Cofins));
        Campo("vOutro", zero);
        // Products less discounts is the whole sum, since freight, insurance, other charges and
        // the added taxes are all written as zero above.
        Campo("vNF", Valor(T.Produtos - T.Descontos));
        if (T.Tributos > TMoeda()) Campo("vTotTrib", Valor(T.Tributos));
        W.writeEndElement();
        W.writeEndElement();
    }

    void Pag() {
        W.writeStartElement(QStringLiteral("pag"));
        TMoeda pago;
        // A note without payments still needs one payment entry. The closing check below then
        // skips the comparison with the total but still refuses negative change.
        if (D.Pagamentos.isEmpty()) {
            W.writeStartElement(QStringLiteral("detPag"));
            Campo("tPag", QStringLiteral("90")); // no payment
            Campo("vPag", Valor(TMoeda()));
            W.writeEndElement();
        }
        for (const TPagamentoNfce &p : D.Pagamentos) {
            const QString meio = p.Meio.trimmed();
            // Demands exactly two digits, so "1" is refused where "01" passes.
            if (meio.size() != 2 || !meio.front().isDigit() || !meio.back().isDigit())
                Falha(QStringLiteral("Meio de pagamento \"%1\" inválido.").arg(meio));
            const TMoeda valor = p.Valor.Centavos();
            pago = pago + valor;
            W.writeStartElement(QStringLiteral("detPag"));
            Campo("indPag", QStringLiteral("0"));
            Campo("tPag", meio);
            if (meio == QLatin1String("99")) Campo("xPag", QStringLiteral("Outros"));
            Campo("vPag", Valor(valor));
            if (meio == QLatin1String("03") || meio == QLatin1String("04")) {
                // A card payment taken on a terminal not integrated with the program.
                W.writeStartElement(QStringLiteral("card"));
                Campo("tpIntegra", QStringLiteral("2"));
                W.writeEndElement();
            }
            W.writeEndElement();
        }
        const TMoeda troco = D.Troco.Centavos();
        const TMoeda total = T.Produtos - T.Descontos;
        // What was paid less the change must equal the note's total to the cent: 100.00 paid with
        // 12.50 change closes a note of 87.50. Amounts are compared after rounding, as printed.
        if (troco < TMoeda() || (!D.Pagamentos.isEmpty() && pago - troco != total))
            Falha(QStringLiteral("Os pagamentos (%1) menos o troco (%2) não fecham com o total da nota (%3).")
                      .arg(Valor(pago), Valor(troco), Valor(total)));
        // Written after the last payment entry, where the schema places the change.
        if (troco > TMoeda()) Campo("vTroco", Valor(troco));
        W.writeEndElement();
    }
};

} // namespace

QString DataHora(const QDateTime &dt) {
    // The offset is split without its sign, which is written apart: -10800 seconds gives "-03:00"
    // and -12600 gives "-03:30".
    const int offset = dt.offsetFromUtc();
    const int absoluto = offset < 0 ? -offset : offset;
    return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral("%1%2:%3")
               .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(absoluto / 3600, 2, 10, QLatin1Char('0'))
               .arg((absoluto % 3600) / 60, 2, 10, QLatin1Char('0'));
}

bool GtinValido(const QString &codigo) {
    static const QRegularExpression formato(QStringLiteral("^([0-9]{8}|[0-9]{12,14})$"));
    // A code of zeros alone would pass the check digit below, its sum being 0, so it is refused
    // here.
    if (!formato.match(codigo).hasMatch() || codigo.count(u'0') == codigo.size()) return false;
    // Restricted circulation: GTIN-8 starting 0 or 2; prefixes 2 and 02 of the others (the store's
    // own codes, the scales' labels), past a GTIN-14's packaging digit.
    const QString prefixo = codigo.size() == 14 ? codigo.mid(1) : codigo;
    // The prefix rule looks past the first digit of a 14-digit code, while the check digit further
    // down still counts that digit.
    if (codigo.size() == 8 ? (prefixo[0] == u'0' || prefixo[0] == u'2')
                           : (prefixo[0] == u'2' || prefixo.startsWith(QStringLiteral("02"))))
        return false;
    // check digit: weights 3 and 1 alternating from the right, the check digit left out
    int soma = 0;
    // The weight flips by 4 - peso, 3 to 1 and back. For 12345670 the sum from the right is
    // 21+6+15+4+9+2+3 = 60, and the outer modulo turns 10 - 0 into 0, which matches the last
    // digit.
    for (qsizetype i = codigo.size() - 2, peso = 3; i >= 0; --i, peso = 4 - peso)
        soma += (codigo[i].unicode() - u'0') * peso;
    return (10 - soma % 10) % 10 == codigo.back().unicode() - u'0';
}

// Rounds line by line exactly as Det does, so the amount in the contingency QR Code equals the vNF
// in the document.
TMoeda ValorTotal(const TDadosNfce &d) {
    TMoeda total;
    for (const TItemNfce &it : d.Itens)
        total = total + it.ValorProduto.Centavos() - it.Desconto.Centavos();
    return total;
}

QByteArray Montar(const TDadosNfce &d, QString *chave) {
    if (d.Itens.isEmpty()) Falha(QStringLiteral("A nota não tem itens."));
    if (d.Itens.size() > 990) Falha(QStringLiteral("A nota tem mais de 990 itens."));
    if (!d.Emissao.isValid()) Falha(QStringLiteral("Data de emissão inválida."));
    if (d.TpAmb != 1 && d.TpAmb != 2) Falha(QStringLiteral("Ambiente inválido (1 produção, 2 homologação)."));
    if (d.TpEmis != 1 && d.TpEmis != 9)
        Falha(QStringLiteral("Tipo de emissão inválido (1 normal, 9 contingência off-line)."));
    if (d.TpEmis == 9) {
        if (!d.Contingencia.isValid())
            Falha(QStringLiteral("Informe a data e hora de entrada em contingência."));
        // Measures the cleaned text with the same limit Ide uses, so the length checked is the
        // length written and padding with blanks doesn't help.
        const int tamanho = Texto(d.Justificativa, 256).size();
        if (tamanho < 15)
            Falha(QStringLiteral("A justificativa da contingência deve ter de 15 a 256 caracteres."));
    }
    // The key is formed from the same fields Ide writes; a value changed in one place and not the
    // other would make the key disagree with the document.
    TDadosChave dc;
    dc.CUf = d.CUf;
    dc.Emissao = d.Emissao.date();
    dc.Cnpj = d.Emitente.Cnpj;
    dc.Modelo = 65;
    dc.Serie = d.Serie;
    dc.Numero = d.Numero;
    dc.TpEmis = d.TpEmis;
    dc.CodigoNumerico = d.CodigoNumerico;
    const QString k = ChaveAcesso::Montar(dc);
    // The pointer may be null when the caller doesn't want the key. It is set before the writing,
    // so the key is known even if an item is then refused.
    if (chave) *chave = k;
    return TEscritor(d, k).Escrever();
}

QByteArray InserirSuplementar(const QByteArray &assinado, const QString &qrCode, const QString &urlChave) {
    // The signature is searched for after the end of infNFe, which also fixes the insertion point:
    // between the two elements.
    const qsizetype fim = assinado.indexOf(QByteArrayLiteral("</infNFe>"));
    const qsizetype pos = fim < 0 ? -1 : assinado.indexOf(QByteArrayLiteral("<Signature"), fim);
    if (pos < 0) Falha(QStringLiteral("O documento não está assinado."));
    // Refuses a second insertion, which would leave the document with two supplementary groups.
    if (assinado.contains(QByteArrayLiteral("<infNFeSupl>")))
        Falha(QStringLiteral("O documento já tem o QR Code."));
    QByteArray supl;
    // A separate writer escapes the addresses, turning "&" into "&amp;". It declares no namespace,
    // because the fragment inherits the default one from NFe once inserted.
    QXmlStreamWriter w(&supl);
    w.writeStartElement(QStringLiteral("infNFeSupl"));
    w.writeTextElement(QStringLiteral("qrCode"), qrCode);
    w.writeTextElement(QStringLiteral("urlChave"), urlChave);
    w.writeEndElement();
    QByteArray r = assinado;
    // The bytes of infNFe stay as they were, so the digest taken when signing still matches.
    r.insert(pos, supl);
    return r;
}

TNfceEmitida Emitir(const TDadosNfce &d, const TCertificadoNfce &certificado, const QString &idCsc,
                    const QString &csc, const QString &urlConsulta, const QString &urlChave) {
    TNfceEmitida r;
    const QByteArray xml = Montar(d, &r.Chave);
    // Signing has to come before the QR Code: the contingency form includes the digest, which
    // exists only once the document is signed.
    const QByteArray assinado = AssinaturaNfce::Assinar(xml, certificado.Arquivo, certificado.Senha);
    r.DigestValue = AssinaturaNfce::DigestValue(assinado);
    // The contingency code also carries the day of issue and the total, which the online one does
    // without.
    if (d.TpEmis == 9)
        r.QrCode = QrCodeNfce::Contingencia(urlConsulta, r.Chave, d.TpAmb, d.Emissao.date().day(),
                                            Valor(ValorTotal(d)), r.DigestValue, idCsc, csc);
    else
        r.QrCode = QrCodeNfce::Online(urlConsulta, r.Chave, d.TpAmb, idCsc, csc);
    r.Xml = InserirSuplementar(assinado, r.QrCode, urlChave);
    return r;
}

} // namespace NfceXml

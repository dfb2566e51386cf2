/*
 * Takes a sale's NFC-e through its stored life by way of database procedures. Reservar takes the
 * number, Dados gathers what the document is written from, and Gravar or Falhou records how the
 * writing ended; Reivindicar then claims a sending, which Retorno, SemResposta or Contingencia
 * closes. Reservar and Dados let errors through as exceptions, the methods that record an outcome
 * return false and keep a refusal in MensagemErro, and the remaining queries report failure by
 * their result alone and leave MensagemErro as it was. CodEmpresa and CodCnpj go with each call
 * and must be set first.
 */
#include "U_NfceModel.h"

#include "UChaveAcesso.h"
#include "UDataHora.h"
#include "U_Dm.h"
#include "U_Gateway.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <stdexcept>

namespace {

// Binds the company parameters that each statement in this file names last; a new statement must
// name both to use it.
void Empresa(TQuery &q, int codEmpresa, const QString &cnpj) {
    q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(codEmpresa);
    q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(cnpj);
}

// Keeps the digits 0 to 9 alone: "12.345.678/0001-90" becomes "12345678000190", and text without
// digits becomes empty. The argument is a copy, so the caller's string is untouched.
QString Digitos(QString texto) {
    return texto.remove(QRegularExpression(QStringLiteral("[^0-9]")));
}

// A local date-time from the database, carrying its offset from UTC (dhEmi is written with it).
QDateTime ComFuso(double dias) {
    // The offset is the one in force at that very date, not today's, so a note read back after a
    // change of clock still states its own time. At UTC-3, 14:30 becomes 14:30-03:00.
    const QDateTime local = DataHora::ToQDateTime(dias);
    return local.toOffsetFromUtc(local.offsetFromUtc());
}

// CSTs are kept as numbers but written with two digits: 1 gives "01" and 49 gives "49". Zero or
// less counts as not registered and gives an empty string, which ItemNfce tests for.
QString Cst(const TCampo &campo) {
    const qint64 cst = campo.AsInteger();
    return cst > 0 ? QStringLiteral("%1").arg(cst, 2, 10, QLatin1Char('0')) : QString();
}

// The layout limits verProc to 20 characters. The name and the space take 7, so a version longer
// than 13 characters loses its end.
QString VerProc() {
    QString v = QStringLiteral("Vareko");
    const QString versao = QCoreApplication::applicationVersion();
    if (!versao.isEmpty()) v += u' ' + versao;
    return v.left(20);
}

} // namespace

// Spaces and case are ignored, so " sp " also gives 35. Callers must treat 0 as no state, since it
// is not a valid code for the access key.
int TNfceModel::CodigoUf(const QString &uf) {
    static const QHash<QString, int> codigos{
        {QStringLiteral("RO"), 11}, {QStringLiteral("AC"), 12}, {QStringLiteral("AM"), 13},
        {QStringLiteral("RR"), 14}, {QStringLiteral("PA"), 15}, {QStringLiteral("AP"), 16},
        {QStringLiteral("TO"), 17}, {QStringLiteral("MA"), 21}, {QStringLiteral("PI"), 22},
        {QStringLiteral("CE"), 23}, {QStringLiteral("RN"), 24}, {QStringLiteral("PB"), 25},
        {QStringLiteral("PE"), 26}, {QStringLiteral("AL"), 27}, {QStringLiteral("SE"), 28},
        {QStringLiteral("BA"), 29}, {QStringLiteral("MG"), 31}, {QStringLiteral("ES"), 32},
        {QStringLiteral("RJ"), 33}, {QStringLiteral("SP"), 35}, {QStringLiteral("PR"), 41},
        {QStringLiteral("SC"), 42}, {QStringLiteral("RS"), 43}, {QStringLiteral("MS"), 50},
        {QStringLiteral("MT"), 51}, {QStringLiteral("GO"), 52}, {QStringLiteral("DF"), 53}};
    return codigos.value(uf.trimmed().toUpper(), 0);
}

// Asks the database on each call and keeps nothing, so a change in the settings is seen at the
// next sale.
bool TNfceModel::Ativa() {
    TMemTable t;
    if (!Gateway::TentarAbrirEm(Dm->Conn, t,
                                QStringLiteral("Call SP_ConsultaConfiguracaoFiscal (:CodEmpresa,:CodCnpj)"),
                                [this](TQuery &q) { Empresa(q, CodEmpresa, CodCnpj); }))
        return false;
    // No row means that the company never saved its settings, which counts as off.
    return !t.IsEmpty() && t.FieldByName(QStringLiteral("Ativo")).AsInteger() == 1;
}

// Uses Executar rather than one of the Tentar forms on purpose of the contract: the exception must
// reach the transaction that closes the sale, so that it can be rolled back. Returning quietly
// here would let a sale close without its number.
void TNfceModel::Reservar(int codPedido, const QString &documento) {
    Gateway::Executar(
        Dm->Conn,
        QStringLiteral("Call SP_ReservarNumeroNfce (:CodPedido,:DocumentoConsumidor,:CodEmpresa,:CodCnpj) "),
        [&](TQuery &q) {
            q.ParamByName(QStringLiteral("CodPedido")).SetAsInteger(codPedido);
            q.ParamByName(QStringLiteral("DocumentoConsumidor")).SetAsString(Digitos(documento));
            Empresa(q, CodEmpresa, CodCnpj);
        });
}

namespace {
// One item of the document from row `i` of the sale's items, under regime `crt`.
TItemNfce ItemNfce(const TMemTable &itens, int i, int crt) {
    // Reads by row index, so the loop in Dados needs no cursor movement in the table.
    const auto f = [&itens, i](const char *nome) { return itens.Campo(i, QString::fromLatin1(nome)); };
    TItemNfce it;
    it.Codigo = QString::number(f("Produto").AsInteger());
    const QString barras = f("CodBarras").AsString().trimmed();
    // Internal or mistyped bar codes fail the check and are not passed on; Ean then keeps its
    // initial value.
    if (NfceXml::GtinValido(barras)) it.Ean = barras;
    it.Descricao = f("Descricao").AsString().trimmed();
    it.Ncm = Digitos(f("Ncm").AsString());
    it.Cest = Digitos(f("Cest").AsString());
    // An unregistered CFOP must stay empty instead of going out as the text "0".
    it.Cfop = f("Cfop").AsInteger() > 0 ? QString::number(f("Cfop").AsInteger()) : QString();
    it.Unidade = f("Unidade").AsString().trimmed();
    // Kept as an integer for the multiplication below, so that no floating point enters the money;
    // the document's own field takes it as a double.
    const qint64 quantidade = f("QuantTela").AsInteger();
    it.Quantidade = static_cast<double>(quantidade);
    it.ValorUnitario = f("ValorUnitario").AsCurrency();
    // Rounded to centavos before the discount is taken, so that product less discount gives
    // exactly the total charged. For 3 units at 2.50 sold for 7.00, the product is 7.50 and the
    // discount 0.50.
    it.ValorProduto = (it.ValorUnitario * quantidade).Centavos();
    const TMoeda total = f("Total").AsCurrency();
    // A total above the product would make the discount negative. The exception ends the whole of
    // Dados, not just this item, and it is a std::invalid_argument, so a caller has to expect it
    // besides EBancoDados.
    if (total > it.ValorProduto)
        throw std::invalid_argument(QStringLiteral("Item %1 da venda com total acima de quantidade × preço.")
                                        .arg(f("CodItem").AsInteger())
                                        .toStdString());
    it.Desconto = it.ValorProduto - total;
    it.Csosn = f("Csosn").AsString().trimmed();
    it.CstIcms = f("Cst").AsString().trimmed();
    it.AliquotaIcms = f("AliquotaIcms").AsFloat();
    it.CstPis = Cst(f("PisCst"));
    it.AliquotaPis = f("AliquotaPis").AsFloat();
    it.CstCofins = Cst(f("CofinsCst"));
    // Under the Simples Nacional, PIS and COFINS are paid in the single monthly tax: a product
    // registered without their CSTs goes out as "other outgoing operations" (49), without amounts.
    // Under the normal regime the product's own CSTs are required (the writer names the item).
    if (crt != 3) {
        // Each CST is filled on its own: a product with PIS 1 and no COFINS goes out as "01" and
        // "49".
        if (it.CstPis.isEmpty()) it.CstPis = QStringLiteral("49");
        if (it.CstCofins.isEmpty()) it.CstCofins = QStringLiteral("49");
    }
    it.AliquotaCofins = f("AliquotaCofins").AsFloat();
    // Taken on what the customer pays, after the discount: 13.45% of 7.00 is 0.9415, stated as
    // 0.94.
    it.ValorTributos = total.Percentual(f("ImpFederal").AsCurrency(), TMoeda::TArredondamento::Centavo);
    return it;
}
} // namespace

// Makes two queries with the same parameters, one for the note with its issuer and payments, one
// for the items, and turns them into the writer's structure. It stores nothing: the cNF drawn here
// lasts only if the caller hands it to Gravar.
TDadosNfce TNfceModel::Dados(int codPedido) {
    const auto parametros = [&](TQuery &q) {
        q.ParamByName(QStringLiteral("CodPedido")).SetAsInteger(codPedido);
        Empresa(q, CodEmpresa, CodCnpj);
    };
    TMemTable c, itens;
    Gateway::AbrirEm(Dm->Conn, c, QStringLiteral("Call SP_ConsultaNfce (:CodPedido,:CodEmpresa,:CodCnpj)"),
                     parametros);
    // Checked before the items are fetched, because every field below is read from this row.
    if (c.IsEmpty()) throw EBancoDados(QStringLiteral("A venda não tem documento fiscal."));
    Gateway::AbrirEm(Dm->Conn, itens,
                     QStringLiteral("Call SP_ConsultaItensNfce (:CodPedido,:CodEmpresa,:CodCnpj)"),
                     parametros);
    const auto campo = [&c](const char *nome) { return c.FieldByName(QString::fromLatin1(nome)); };

    TDadosNfce d;
    d.Serie = static_cast<int>(campo("Serie").AsInteger());
    d.Numero = static_cast<int>(campo("Numero").AsInteger());
    // The cNF is part of the access key, so a document already written must keep its stored one or
    // its key would change. The draw takes the note's number, which is why Numero is set first.
    d.CodigoNumerico = campo("CodigoNumerico").IsNull()
                           ? ChaveAcesso::NovoCodigoNumerico(d.Numero)
                           : static_cast<int>(campo("CodigoNumerico").AsInteger());
    // A document already written keeps its issue time; before that, the moment the sale closed
    // stands in for it.
    d.Emissao = ComFuso(campo("DataEmissao").IsNull() ? campo("DataFechamento").AsDateTime()
                                                      : campo("DataEmissao").AsDateTime());
    // Nothing recorded yet means normal issue, 1.
    d.TpEmis = campo("TpEmis").IsNull() ? 1 : static_cast<int>(campo("TpEmis").AsInteger());
    d.TpAmb = static_cast<int>(campo("TpAmb").AsInteger());
    d.VerProc = VerProc();
    d.DocumentoConsumidor = campo("DocumentoConsumidor").AsString();

    TEmitenteNfce &e = d.Emitente;
    e.Cnpj = Digitos(campo("Cnpj").AsString());
    e.RazaoSocial = campo("RazaoSocial").AsString().trimmed();
    e.NomeFantasia = campo("NomeFantasia").AsString().trimmed();
    // Not reduced to digits like the CNPJ, because the registration may be the word "ISENTO".
    e.Ie = campo("Ie").AsString();
    e.Crt = static_cast<int>(campo("Crt").AsInteger());
    e.Logradouro = campo("Endereco").AsString().trimmed();
    e.Numero = campo("NumeroEndereco").AsString().trimmed();
    e.Bairro = campo("Bairro").AsString().trimmed();
    e.CodigoMunicipio = campo("CodigoMunicipio").AsString();
    e.Municipio = campo("Cidade").AsString().trimmed();
    e.Uf = campo("Uf").AsString().trimmed().toUpper();
    e.Cep = Digitos(campo("Cep").AsString());
    e.Fone = Digitos(campo("Telefone").AsString());
    // Needs Uf already trimmed and in capitals above. An unknown state gives 0 here without an
    // error.
    d.CUf = CodigoUf(e.Uf);

    // Comes after the issuer because the regime in e.Crt decides how missing CSTs are filled. The
    // items keep the order of the query.
    for (int i = 0; i < itens.RecordCount(); ++i)
        d.Itens << ItemNfce(itens, i, e.Crt);

    // Pairs each amount column of the sale with its tPag code. A new means of payment needs its
    // column in the query and its pair here, or its amount would be missing from the document.
    const std::pair<const char *, const char *> meios[] = {{"Dinheiro", "01"}, {"Cheque", "02"},
                                                           {"Credito", "03"},  {"Debito", "04"},
                                                           {"Pix", "17"},      {"Outros", "99"}};
    for (const auto &[coluna, tPag] : meios) {
        const TMoeda valor = campo(coluna).AsCurrency();
        // Means that were not used hold zero and are left out. A sale with 20.00 in Dinheiro and
        // 5.00 in Pix yields two payments, 01 and 17, in the order of the table above.
        if (valor > TMoeda()) d.Pagamentos << TPagamentoNfce{QString::fromLatin1(tPag), valor};
    }
    // a sale of nothing to pay still names its payment: 90, without payment
    if (d.Pagamentos.isEmpty()) d.Pagamentos << TPagamentoNfce{QStringLiteral("90"), TMoeda()};
    // The change is stated apart and is not subtracted from the payments here.
    d.Troco = campo("Troco").AsCurrency();
    return d;
}

// The key, cNF, issue form and time must be the ones inside `xml`, since nothing here compares
// them. Dados later reads the stored cNF, form and time back, so a mismatch would yield another
// key.
bool TNfceModel::Gravar(int codPedido, const QString &chave, int codigoNumerico, int tpEmis,
                        const QDateTime &emissao, const QString &xml) {
    return Gateway::TentarGuardandoRecusa(MensagemErro, [&] {
        Gateway::Executar(
            Dm->Conn,
            QStringLiteral("Call SP_GravarNfce (:CodPedido,:Chave,:CodigoNumerico,:TpEmis,:DataEmissao,"
                           ":Xml,:CodEmpresa,:CodCnpj) "),
            [&](TQuery &q) {
                q.ParamByName(QStringLiteral("CodPedido")).SetAsInteger(codPedido);
                q.ParamByName(QStringLiteral("Chave")).SetAsString(chave);
                q.ParamByName(QStringLiteral("CodigoNumerico")).SetAsInteger(codigoNumerico);
                q.ParamByName(QStringLiteral("TpEmis")).SetAsInteger(tpEmis);
                // the local time the document states, without its offset
                q.ParamByName(QStringLiteral("DataEmissao"))
                    .SetAsDateTime(
                        DataHora::FromQDateTime(QDateTime(emissao.date(), emissao.time(), Qt::LocalTime)));
                q.ParamByName(QStringLiteral("Xml")).SetAsString(xml);
                Empresa(q, CodEmpresa, CodCnpj);
            });
    });
}

// Used in place of Gravar when the writing fails, for instance after Dados throws over an item's
// total.
bool TNfceModel::Falhou(int codPedido, const QString &motivo) {
    return Gateway::TentarGuardandoRecusa(MensagemErro, [&] {
        Gateway::Executar(Dm->Conn,
                          QStringLiteral("Call SP_FalhaNfce (:CodPedido,:Motivo,:CodEmpresa,:CodCnpj) "),
                          [&](TQuery &q) {
                              q.ParamByName(QStringLiteral("CodPedido")).SetAsInteger(codPedido);
                              // Cut to 255 characters, so a long error text loses its end before
                              // it reaches the procedure.
                              q.ParamByName(QStringLiteral("Motivo")).SetAsString(motivo.left(255));
                              Empresa(q, CodEmpresa, CodCnpj);
                          });
    });
}

// The claim is decided by the procedure, not by a test made here, and it answers with a row whose
// Pode is non-zero when granted. A failed query, no row and a zero all give false, so the caller
// sends only on a definite yes.
bool TNfceModel::Reivindicar(int codPedido, int intervalo) {
    TMemTable t;
    return Gateway::TentarAbrirEm(
               Dm->Conn, t, QStringLiteral("Call SP_EnvioNfce (:CodPedido,:Intervalo,:CodEmpresa,:CodCnpj)"),
               [&](TQuery &q) {
                   q.ParamByName(QStringLiteral("CodPedido")).SetAsInteger(codPedido);
                   q.ParamByName(QStringLiteral("Intervalo")).SetAsInteger(intervalo);
                   Empresa(q, CodEmpresa, CodCnpj);
               }) &&
           !t.IsEmpty() && t.FieldByName(QStringLiteral("Pode")).AsInteger() != 0;
}

// Closes a claim when no answer came, leaving the document to be found by Fila later.
bool TNfceModel::SemResposta(int codPedido, bool incerto, const QString &motivo) {
    return Gateway::TentarGuardandoRecusa(MensagemErro, [&] {
        Gateway::Executar(
            Dm->Conn,
            QStringLiteral("Call SP_SemRespostaNfce (:CodPedido,:Incerto,:Motivo,:CodEmpresa,:CodCnpj) "),
            [&](TQuery &q) {
                q.ParamByName(QStringLiteral("CodPedido")).SetAsInteger(codPedido);
                // The procedure takes a number: 1 when the service may have received the document,
                // 0 when it surely did not.
                q.ParamByName(QStringLiteral("Incerto")).SetAsInteger(incerto ? 1 : 0);
                q.ParamByName(QStringLiteral("Motivo")).SetAsString(motivo.left(255));
                Empresa(q, CodEmpresa, CodCnpj);
            });
    });
}

// Serves authorisation, denial and rejection alike: CStat goes as received and the procedure
// decides what it means for the sale.
bool TNfceModel::Retorno(int codPedido, const TProtocoloNfce &p) {
    // the service writes its time with an offset; the database keeps this machine's local time
    const QDateTime quando = QDateTime::fromString(p.DhRecbto, Qt::ISODate);
    return Gateway::TentarGuardandoRecusa(MensagemErro, [&] {
        Gateway::Executar(Dm->Conn,
                          QStringLiteral("Call SP_RetornoNfce (:CodPedido,:Chave,:CStat,:Motivo,:Protocolo,"
                                         ":DataAutorizacao,:ProtocoloXml,:CodEmpresa,:CodCnpj) "),
                          [&](TQuery &q) {
                              q.ParamByName(QStringLiteral("CodPedido")).SetAsInteger(codPedido);
                              q.ParamByName(QStringLiteral("Chave")).SetAsString(p.ChNFe);
                              q.ParamByName(QStringLiteral("CStat")).SetAsInteger(p.CStat);
                              // The service's text is cut to 230 characters here, not to the 255
                              // used for this program's own reasons.
                              q.ParamByName(QStringLiteral("Motivo")).SetAsString(p.XMotivo.left(230));
                              q.ParamByName(QStringLiteral("Protocolo")).SetAsString(p.NProt);
                              // A missing or unreadable time is stored as null, so the answer is
                              // still recorded and no false date appears.
                              auto &data = q.ParamByName(QStringLiteral("DataAutorizacao"));
                              if (quando.isValid())
                                  data.SetAsDateTime(DataHora::FromQDateTime(quando.toLocalTime()));
                              else
                                  data.Clear();
                              // Null rather than empty text when the answer carried no protocol
                              // XML; Xml then returns the signed document by itself.
                              auto &xml = q.ParamByName(QStringLiteral("ProtocoloXml"));
                              if (p.Xml.isEmpty())
                                  xml.Clear();
                              else
                                  xml.SetAsString(QString::fromUtf8(p.Xml));
                              Empresa(q, CodEmpresa, CodCnpj);
                          });
    });
}

// Takes no cNF or issue time, unlike Gravar: only the new key and the new document are passed.
// `incerto` tells whether the normal document being replaced may have reached the service.
bool TNfceModel::Contingencia(int codPedido, const QString &chave, const QByteArray &xml, bool incerto,
                              const QString &motivo) {
    return Gateway::TentarGuardandoRecusa(MensagemErro, [&] {
        Gateway::Executar(Dm->Conn,
                          QStringLiteral("Call SP_ContingenciaNfce (:CodPedido,:Chave,:Xml,:Incerto,:Motivo,"
                                         ":CodEmpresa,:CodCnpj) "),
                          [&](TQuery &q) {
                              q.ParamByName(QStringLiteral("CodPedido")).SetAsInteger(codPedido);
                              q.ParamByName(QStringLiteral("Chave")).SetAsString(chave);
                              q.ParamByName(QStringLiteral("Xml")).SetAsString(QString::fromUtf8(xml));
                              q.ParamByName(QStringLiteral("Incerto")).SetAsInteger(incerto ? 1 : 0);
                              q.ParamByName(QStringLiteral("Motivo")).SetAsString(motivo.left(255));
                              Empresa(q, CodEmpresa, CodCnpj);
                          });
    });
}

// Only lists the documents. Another till may see the same ones, so each must still be claimed with
// Reivindicar before it is sent.
bool TNfceModel::Fila(TMemTable &destino, int minutos) {
    return Gateway::TentarAbrirEm(Dm->Conn, destino,
                                  QStringLiteral("Call SP_FilaNfce (:Minutos,:CodEmpresa,:CodCnpj)"),
                                  [&](TQuery &q) {
                                      q.ParamByName(QStringLiteral("Minutos")).SetAsInteger(minutos);
                                      Empresa(q, CodEmpresa, CodCnpj);
                                  });
}

// Gives one of three results: empty, the signed XML alone while no protocol is stored, or both
// joined in nfeProc. An empty result does not tell a missing document from a failed query.
QString TNfceModel::Xml(int codPedido) {
    TMemTable t;
    if (!Gateway::TentarAbrirEm(Dm->Conn, t,
                                QStringLiteral("Call SP_ConsultaXmlNfce (:CodPedido,:CodEmpresa,:CodCnpj)"),
                                [&](TQuery &q) {
                                    q.ParamByName(QStringLiteral("CodPedido")).SetAsInteger(codPedido);
                                    Empresa(q, CodEmpresa, CodCnpj);
                                }) ||
        t.IsEmpty())
        return {};
    const QString xml = t.FieldByName(QStringLiteral("Xml")).AsString();
    const QString protocolo = t.FieldByName(QStringLiteral("ProtocoloXml")).AsString();
    if (protocolo.isEmpty()) return xml;
    // The joining works on UTF-8 bytes, so both texts are encoded for it and the result is decoded
    // once.
    return QString::fromUtf8(WebServiceNfce::NfeProc(xml.toUtf8(), protocolo.toUtf8()));
}

// Lists the numbers without voiding them. On false the query failed, which differs from true with
// an empty table, when there is nothing to void.
bool TNfceModel::AInutilizar(TMemTable &destino, int minutos) {
    return Gateway::TentarAbrirEm(
        Dm->Conn, destino, QStringLiteral("Call SP_ConsultaNfceInutilizar (:Minutos,:CodEmpresa,:CodCnpj)"),
        [&](TQuery &q) {
            q.ParamByName(QStringLiteral("Minutos")).SetAsInteger(minutos);
            Empresa(q, CodEmpresa, CodCnpj);
        });
}

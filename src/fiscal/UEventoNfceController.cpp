#include "UEventoNfceController.h"

#include "UEventoNfce.h"
#include "UMensagem.h"
#include "U_ConfiguracaoFiscalModel.h"
#include "U_Dm.h"
#include "U_NfceModel.h"

#include <QDate>

namespace {
const QString Titulo = QStringLiteral("Vareko");

void Avisar(const QString &texto, QWidget *dono) {
    Mensagem::Mostrar(texto, Titulo, TIcone::Aviso, dono);
}

// The company's fiscal settings; false (told) when they cannot be read or `url` is not set.
bool Configuracao(TConfiguracaoFiscalModel &c, const QString TConfiguracaoFiscalModel::*url,
                  const QString &servico, QWidget *dono) {
    c.CodEmpresa = DM->CodEmpresa();
    c.CodCnpj = DM->CodCnpj();
    if (!c.Carregar()) {
        Avisar(QStringLiteral("Não foi possível ler a configuração fiscal. Tente novamente."), dono);
        return false;
    }
    if ((c.*url).isEmpty()) {
        Avisar(QStringLiteral("O endereço do serviço de %1 da SEFAZ não está na configuração fiscal.")
                   .arg(servico),
               dono);
        return false;
    }
    return true;
}

QDateTime Agora() {
    const QDateTime agora = QDateTime::currentDateTime();
    return agora.toOffsetFromUtc(agora.offsetFromUtc());
}

} // namespace

TEventoNfceController::TEventoNfceController() {
    Modelo.CodEmpresa = DM->CodEmpresa();
    Modelo.CodCnpj = DM->CodCnpj();
}

QString TEventoNfceController::Justificativa(const QString &texto, QString &erro) {
    const QString j = texto.simplified();
    if (j.size() < 15 || j.size() > 255) {
        erro = QStringLiteral("A justificativa deve ter de 15 a 255 caracteres.");
        return {};
    }
    for (const QChar c : j)
        if (c.unicode() > 0xFF) {
            erro = QStringLiteral("A justificativa tem um caractere não aceito pela SEFAZ: %1").arg(c);
            return {};
        }
    erro.clear();
    return j;
}

bool TEventoNfceController::Consultar(int codPedido, int numero, QWidget *dono) {
    if (!Modelo.ConsultaCancelamento(Nota, codPedido, numero)) {
        Nota.Close();
        Avisar(Modelo.MensagemErro.isEmpty()
                   ? QStringLiteral("Não foi possível consultar a venda. Tente novamente.")
                   : Modelo.MensagemErro,
               dono);
        return false;
    }
    if (Nota.IsEmpty()) {
        Avisar(codPedido > 0 ? QStringLiteral("Venda não encontrada.")
                             : QStringLiteral("NFC-e não encontrada."),
               dono);
        return false;
    }
    return true;
}

QString TEventoNfceController::Recusa() const {
    if (Nota.IsEmpty()) return QStringLiteral("Pesquise a venda cuja NFC-e será cancelada.");
    const QString venda = Nota.FieldByName(QStringLiteral("EstatusVenda")).AsString();
    const QString estatus = Nota.FieldByName(QStringLiteral("Estatus")).AsString();
    if (estatus.isEmpty()) return QStringLiteral("Esta venda não tem NFC-e.");
    if (estatus == u"CANCELADA") return QStringLiteral("Esta NFC-e já foi cancelada.");
    if (venda == u"ABERTO") return QStringLiteral("A venda ainda não foi finalizada.");
    if (venda == u"CANCELADO") return QStringLiteral("Esta venda já foi cancelada.");
    if (estatus == u"CONTINGENCIA")
        return QStringLiteral("Esta NFC-e foi emitida em contingência e ainda aguarda a autorização da "
                              "SEFAZ; só pode ser cancelada depois de autorizada.");
    if (estatus == u"DENEGADA")
        return QStringLiteral("Esta NFC-e foi denegada pela SEFAZ e não pode ser cancelada.");
    if (estatus == u"REJEITADA")
        return QStringLiteral(
            "Esta NFC-e foi rejeitada pela SEFAZ: não há o que cancelar. Inutilize o número.");
    if (estatus != u"AUTORIZADA") return QStringLiteral("Esta NFC-e ainda não foi autorizada pela SEFAZ.");
    if (Nota.FieldByName(QStringLiteral("DentroPrazo")).AsInteger() != 1)
        return QStringLiteral("O prazo para cancelar esta NFC-e terminou: %1 minutos após a autorização.")
            .arg(Nota.FieldByName(QStringLiteral("PrazoCancelamento")).AsInteger());
    return {};
}

bool TEventoNfceController::Cancelar(const QString &texto, int gerente, QWidget *dono) {
    QString erro;
    const QString justificativa = Justificativa(texto, erro);
    if (justificativa.isEmpty()) {
        Avisar(erro, dono);
        return false;
    }
    if (const QString recusa = Recusa(); !recusa.isEmpty()) {
        Avisar(recusa, dono);
        return false;
    }
    TConfiguracaoFiscalModel conf;
    if (!Configuracao(conf, &TConfiguracaoFiscalModel::UrlEvento, QStringLiteral("eventos"), dono))
        return false;
    const int codPedido = static_cast<int>(Nota.FieldByName(QStringLiteral("CodPedido")).AsInteger());
    const int tpAmb = static_cast<int>(Nota.FieldByName(QStringLiteral("TpAmb")).AsInteger());
    const QString chave = Nota.FieldByName(QStringLiteral("Chave")).AsString();
    const QString nProt = Nota.FieldByName(QStringLiteral("Protocolo")).AsString();
    const TConexaoSefaz evento = conf.Conexao(conf.UrlEvento, TempoServico);
    const TConexaoSefaz consulta = conf.Conexao(conf.UrlConsultaProtocolo, TempoServico);
    const QDateTime quando = Agora();
    Esperar(true);
    const TResultadoEventoNfce r = EventoNfce::EmSegundoPlano(
        [=] { return EventoNfce::Cancelar(evento, consulta, tpAmb, chave, nProt, justificativa, quando); });
    Esperar(false);
    if (!r.Respondido) {
        Avisar(
            QStringLiteral("Não foi possível enviar o cancelamento à SEFAZ: %1 A venda não foi cancelada.%2")
                .arg(r.Erro, r.Incerto ? QStringLiteral(" O pedido pode ter chegado à SEFAZ: cancele de novo "
                                                        "para confirmar.")
                                       : QString()),
            dono);
        return false;
    }
    if (!r.Registrado) {
        Avisar(QStringLiteral("A SEFAZ recusou o cancelamento: %1 - %2. A venda não foi cancelada.")
                   .arg(r.CStat)
                   .arg(r.XMotivo),
               dono);
        return false;
    }
    QDateTime registro = QDateTime::fromString(r.DhRegistro, Qt::ISODate);
    if (!registro.isValid()) registro = quando;
    if (!Modelo.Cancelar(codPedido, r.NProt, r.Xml, registro, justificativa, DM->Sessao.Codigo(), gerente)) {
        Mensagem::Mostrar(QStringLiteral("A SEFAZ registrou o cancelamento (protocolo %1), mas ele não foi "
                                         "gravado: %2 Cancele de novo para gravá-lo.")
                              .arg(r.NProt, Modelo.MensagemErro.isEmpty()
                                                ? QStringLiteral("falha no banco de dados.")
                                                : Modelo.MensagemErro),
                          Titulo, TIcone::Erro, dono);
        return false;
    }
    Mensagem::Mostrar(QStringLiteral("NFC-e cancelada (protocolo %1). A venda foi cancelada e seus itens "
                                     "voltaram ao estoque.")
                          .arg(r.NProt.isEmpty() ? QStringLiteral("já registrado") : r.NProt),
                      Titulo, TIcone::Informacao, dono);
    Modelo.ConsultaCancelamento(Nota, codPedido, 0);
    return true;
}

bool TEventoNfceController::CarregarNumeros(QWidget *dono) {
    if (Modelo.NumerosInutilizar(Numeros)) return true;
    Avisar(QStringLiteral("Não foi possível ler os números a inutilizar. Tente novamente."), dono);
    return false;
}

bool TEventoNfceController::Inutilizar(int serie, int inicial, int final, const QString &texto,
                                       QWidget *dono) {
    QString erro;
    const QString justificativa = Justificativa(texto, erro);
    if (justificativa.isEmpty()) {
        Avisar(erro, dono);
        return false;
    }
    if (!Modelo.VerificarInutilizacao(serie, inicial, final)) {
        Avisar(Modelo.MensagemErro.isEmpty()
                   ? QStringLiteral("Não foi possível verificar a faixa. Tente novamente.")
                   : Modelo.MensagemErro,
               dono);
        return false;
    }
    TConfiguracaoFiscalModel conf;
    if (!Configuracao(conf, &TConfiguracaoFiscalModel::UrlInutilizacao, QStringLiteral("inutilização"), dono))
        return false;
    const int cUf = TNfceModel::CodigoUf(conf.Uf);
    if (cUf == 0) {
        Avisar(QStringLiteral("A UF da empresa não está cadastrada."), dono);
        return false;
    }
    if (!Mensagem::Perguntar(QStringLiteral("Inutilizar os números %1 a %2 da série %3? A inutilização não "
                                            "pode ser desfeita.")
                                 .arg(inicial)
                                 .arg(final)
                                 .arg(serie),
                             Titulo, TIcone::Pergunta, dono))
        return false;
    const TConexaoSefaz c = conf.Conexao(conf.UrlInutilizacao, TempoServico);
    const int tpAmb = conf.Ambiente, ano = QDate::currentDate().year();
    const QString cnpj = DM->CodCnpj();
    Esperar(true);
    const TResultadoEventoNfce r = EventoNfce::EmSegundoPlano([=] {
        return EventoNfce::Inutilizar(c, tpAmb, cUf, ano, cnpj, serie, inicial, final, justificativa);
    });
    Esperar(false);
    if (!r.Respondido) {
        Avisar(QStringLiteral("Não foi possível enviar a inutilização à SEFAZ: %1 Nada foi alterado.")
                   .arg(r.Erro),
               dono);
        return false;
    }
    if (!r.Registrado) {
        Avisar(QStringLiteral("A SEFAZ recusou a inutilização: %1 - %2. Nada foi alterado.")
                   .arg(r.CStat)
                   .arg(r.XMotivo),
               dono);
        return false;
    }
    if (!Modelo.Inutilizar(serie, inicial, final, justificativa, r.NProt, r.Xml, DM->Sessao.Codigo())) {
        Mensagem::Mostrar(
            QStringLiteral("A SEFAZ inutilizou os números (protocolo %1), mas a inutilização não "
                           "foi gravada: %2")
                .arg(r.NProt, Modelo.MensagemErro.isEmpty() ? QStringLiteral("falha no banco de dados.")
                                                            : Modelo.MensagemErro),
            Titulo, TIcone::Erro, dono);
        return false;
    }
    Mensagem::Mostrar(QStringLiteral("Números %1 a %2 da série %3 inutilizados (protocolo %4).")
                          .arg(inicial)
                          .arg(final)
                          .arg(serie)
                          .arg(r.NProt),
                      Titulo, TIcone::Informacao, dono);
    CarregarNumeros(dono);
    return true;
}

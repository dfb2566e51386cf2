/*
 * Carries an NFC-e's cancellation and the voiding of its numbers to the database, one stored
 * procedure call per method. Each method binds its values by name, adds the company through
 * Empresa, and runs inside Gateway::TentarGuardandoRecusa, so a failure comes back as false and a
 * refusal's text stays in MensagemErro. Nothing here talks to the state's service: Cancelar and
 * Inutilizar take the protocol and XML of an answer already received, so they belong after the
 * service has registered the event. CodEmpresa, CodCnpj and Dm must be set before the first call.
 */
#include "U_EventoNfceModel.h"

#include "UDataHora.h"
#include "U_Dm.h"
#include "U_Gateway.h"

namespace {

// Binds the two company parameters that every call in this file ends with; a statement passed here
// must name both :CodEmpresa and :CodCnpj.
void Empresa(TQuery &q, int codEmpresa, const QString &cnpj) {
    q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(codEmpresa);
    q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(cnpj);
}

// Binds a range of numbers within one series, so that the check and the recording of a voiding
// send the same three values.
void Faixa(TQuery &q, int serie, int inicial, int final) {
    q.ParamByName(QStringLiteral("Serie")).SetAsInteger(serie);
    q.ParamByName(QStringLiteral("Inicial")).SetAsInteger(inicial);
    q.ParamByName(QStringLiteral("Final")).SetAsInteger(final);
}

} // namespace

// Both keys are always sent, and a codPedido of 0 leaves the choice to `numero`. True only means
// that the query ran: the caller still has to test `destino` for a row.
bool TEventoNfceModel::ConsultaCancelamento(TMemTable &destino, int codPedido, int numero) {
    return Gateway::TentarGuardandoRecusa(MensagemErro, [&] {
        Gateway::AbrirEm(
            Dm->Conn, destino,
            QStringLiteral("Call SP_ConsultaNfceCancelamento (:CodPedido,:Numero,:CodEmpresa,:CodCnpj)"),
            [&](TQuery &q) {
                q.ParamByName(QStringLiteral("CodPedido")).SetAsInteger(codPedido);
                q.ParamByName(QStringLiteral("Numero")).SetAsInteger(numero);
                Empresa(q, CodEmpresa, CodCnpj);
            });
    });
}

// Everything goes in a single procedure call, so the note, the sale and the stock are not updated
// by separate statements from here.
bool TEventoNfceModel::Cancelar(int codPedido, const QString &protocolo, const QByteArray &xmlEvento,
                                const QDateTime &quando, const QString &justificativa, int operador,
                                int gerente) {
    return Gateway::TentarGuardandoRecusa(MensagemErro, [&] {
        Gateway::Executar(
            Dm->Conn,
            QStringLiteral("Call SP_CancelarNfce (:CodPedido,:Protocolo,:XmlEvento,:DataEvento,"
                           ":Justificativa,:Operador,:Gerente,:CodEmpresa,:CodCnpj) "),
            [&](TQuery &q) {
                q.ParamByName(QStringLiteral("CodPedido")).SetAsInteger(codPedido);
                q.ParamByName(QStringLiteral("Protocolo")).SetAsString(protocolo);
                // The event arrives as UTF-8 bytes while the parameter takes text; decoding it as
                // anything else would spoil its accented letters.
                q.ParamByName(QStringLiteral("XmlEvento")).SetAsString(QString::fromUtf8(xmlEvento));
                // Stored as this machine's local time: an event registered at 15:00-03:00 is kept
                // as 14:00 on a till running at UTC-4.
                q.ParamByName(QStringLiteral("DataEvento"))
                    .SetAsDateTime(DataHora::FromQDateTime(quando.toLocalTime()));
                q.ParamByName(QStringLiteral("Justificativa")).SetAsString(justificativa);
                q.ParamByName(QStringLiteral("Operador")).SetAsInteger(operador);
                q.ParamByName(QStringLiteral("Gerente")).SetAsInteger(gerente);
                Empresa(q, CodEmpresa, CodCnpj);
            });
    });
}

bool TEventoNfceModel::NumerosInutilizar(TMemTable &destino, int minutos) {
    return Gateway::TentarGuardandoRecusa(MensagemErro, [&] {
        Gateway::AbrirEm(Dm->Conn, destino,
                         QStringLiteral("Call SP_ConsultaNumerosInutilizar (:Minutos,:CodEmpresa,:CodCnpj)"),
                         [&](TQuery &q) {
                             q.ParamByName(QStringLiteral("Minutos")).SetAsInteger(minutos);
                             Empresa(q, CodEmpresa, CodCnpj);
                         });
    });
}

// Runs as a command, without a result set: the answer is whether the procedure refuses. False with
// an empty MensagemErro therefore means that the check itself failed, not that the range was
// refused.
bool TEventoNfceModel::VerificarInutilizacao(int serie, int inicial, int final) {
    return Gateway::TentarGuardandoRecusa(MensagemErro, [&] {
        Gateway::Executar(
            Dm->Conn,
            QStringLiteral("Call SP_VerificarInutilizacaoNfce (:Serie,:Inicial,:Final,:CodEmpresa,:CodCnpj)"),
            [&](TQuery &q) {
                Faixa(q, serie, inicial, final);
                Empresa(q, CodEmpresa, CodCnpj);
            });
    });
}

// The range should be the one given to VerificarInutilizacao and sent to the service, since the
// protocol and XML stored here speak for those numbers.
bool TEventoNfceModel::Inutilizar(int serie, int inicial, int final, const QString &justificativa,
                                  const QString &protocolo, const QByteArray &xml, int usuario) {
    return Gateway::TentarGuardandoRecusa(MensagemErro, [&] {
        Gateway::Executar(Dm->Conn,
                          QStringLiteral("Call SP_InutilizarNfce (:Serie,:Inicial,:Final,:Justificativa,"
                                         ":Protocolo,:Xml,:Usuario,:CodEmpresa,:CodCnpj) "),
                          [&](TQuery &q) {
                              Faixa(q, serie, inicial, final);
                              q.ParamByName(QStringLiteral("Justificativa")).SetAsString(justificativa);
                              q.ParamByName(QStringLiteral("Protocolo")).SetAsString(protocolo);
                              q.ParamByName(QStringLiteral("Xml")).SetAsString(QString::fromUtf8(xml));
                              q.ParamByName(QStringLiteral("Usuario")).SetAsInteger(usuario);
                              Empresa(q, CodEmpresa, CodCnpj);
                          });
    });
}

#include "UPainelFiscalController.h"

#include "UMensagem.h"
#include "U_ConfiguracaoFiscalModel.h"
#include "U_Dm.h"
#include "U_NfceModel.h"

TPainelFiscalController::TPainelFiscalController() {
    Modelo.CodEmpresa = DM->CodEmpresa();
    Modelo.CodCnpj = DM->CodCnpj();
}

bool TPainelFiscalController::Atualizar(QWidget *dono) {
    if (Modelo.ResumoDoDia(Resumo) && Modelo.Fila(Fila) && Modelo.Problemas(Problemas)) return true;
    Mensagem::Mostrar(QStringLiteral("Não foi possível ler o painel fiscal. Tente novamente."),
                      QStringLiteral("Vareko"), TIcone::Aviso, dono);
    return false;
}

bool TPainelFiscalController::RelNotas(TMemTable &destino) {
    return Modelo.RelNotas(destino);
}

void TPainelFiscalController::ContarPrazos(int &vencidas, int &proximas) const {
    vencidas = proximas = 0;
    if (!Fila.TemCampo(QStringLiteral("SegundosRestantes"))) return;
    for (int i = 0; i < Fila.RecordCount(); ++i) {
        const qint64 s = Fila.Campo(i, QStringLiteral("SegundosRestantes")).AsInteger();
        if (s <= 0)
            ++vencidas;
        else if (s < SegundosAlerta)
            ++proximas;
    }
}

QString TPainelFiscalController::Aviso(int vencidas, int proximas) {
    QStringList partes;
    if (vencidas == 1)
        partes << QStringLiteral("1 nota passou do prazo da SEFAZ para ser transmitida");
    else if (vencidas > 1)
        partes << QStringLiteral("%1 notas passaram do prazo da SEFAZ para serem transmitidas").arg(vencidas);
    if (proximas == 1)
        partes << QStringLiteral("1 nota vence em menos de 2 horas");
    else if (proximas > 1)
        partes << QStringLiteral("%1 notas vencem em menos de 2 horas").arg(proximas);
    if (partes.isEmpty()) return {};
    return QStringLiteral("Atenção: ") + partes.join(QStringLiteral("; ")) + u'.';
}

QColor TPainelFiscalController::CorPrazo(qint64 segundosRestantes) {
    if (segundosRestantes <= 0) return QColor(0xF4, 0xB4, 0xB4);
    if (segundosRestantes < SegundosAlerta) return QColor(0xFF, 0xE2, 0x9A);
    return {};
}

QString TPainelFiscalController::TextoPrazo(qint64 segundosRestantes) {
    const qint64 minutos = (segundosRestantes > 0 ? segundosRestantes : -segundosRestantes) / 60;
    const QString tempo =
        minutos >= 60
            ? QStringLiteral("%1 h %2 min").arg(minutos / 60).arg(minutos % 60, 2, 10, QLatin1Char('0'))
            : QStringLiteral("%1 min").arg(minutos);
    return segundosRestantes > 0 ? tempo : QStringLiteral("vencido há ") + tempo;
}

TPedidoStatusSefaz TPainelFiscalController::PrepararStatus() {
    TPedidoStatusSefaz p;
    TConfiguracaoFiscalModel c;
    c.Dm = Modelo.Dm;
    c.CodEmpresa = Modelo.CodEmpresa;
    c.CodCnpj = Modelo.CodCnpj;
    if (!c.Carregar()) {
        p.Erro = QStringLiteral("Não foi possível ler a configuração fiscal.");
        return p;
    }
    p.Configurado = !c.UrlStatusServico.trimmed().isEmpty();
    try {
        p.Conexao = c.Conexao(c.UrlStatusServico.trimmed());
    } catch (const std::exception &e) {
        p.Erro = QString::fromUtf8(e.what());
    }
    p.TpAmb = c.Ambiente;
    p.CUf = TNfceModel::CodigoUf(c.Uf);
    return p;
}

TStatusSefaz TPainelFiscalController::Consultar(const TPedidoStatusSefaz &pedido) {
    TStatusSefaz s;
    if (!pedido.Configurado && pedido.Erro.isEmpty()) {
        s.Situacao = TStatusSefaz::NaoConfigurado;
        s.Texto = QStringLiteral("Não configurado");
        s.Detalhe = QStringLiteral("Informe o endereço do serviço de status na Configuração Fiscal.");
        return s;
    }
    if (!pedido.Erro.isEmpty()) {
        s.Texto = QStringLiteral("Não consultado");
        s.Detalhe = pedido.Erro;
        return s;
    }
    TRetornoSefaz r;
    try {
        r = WebServiceNfce::StatusServico(pedido.Conexao, pedido.TpAmb, pedido.CUf);
    } catch (const std::exception &e) {
        s.Texto = QStringLiteral("Sem resposta");
        s.Detalhe = QString::fromUtf8(e.what());
        return s;
    }
    if (!r.Lido) {
        s.Texto = QStringLiteral("Sem resposta");
        s.Detalhe = !r.Http.Erro.isEmpty() ? r.Http.Erro : r.Erro;
        return s;
    }
    if (r.CStat == 107) {
        s.Situacao = TStatusSefaz::EmOperacao;
        s.Texto = QStringLiteral("Em operação");
        return s;
    }
    s.Situacao = TStatusSefaz::ForaDeOperacao;
    s.Texto = QStringLiteral("%1 - %2").arg(r.CStat).arg(r.XMotivo);
    return s;
}

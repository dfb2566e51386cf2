#include "UEventoNfce.h"

#include "UAssinaturaNfce.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <stdexcept>

namespace {

// The answer of the service to one signed message; exceptions (certificate, a message the layout
// refuses) become Erro.
template <typename F> TResultadoEventoNfce Enviar(F enviar) {
    TResultadoEventoNfce r;
    TRetornoSefaz ret;
    try {
        ret = enviar();
    } catch (const std::exception &e) {
        r.Erro = QString::fromUtf8(e.what());
        return r;
    }
    if (!ret.Lido) {
        r.Incerto = ret.Http.Incerto();
        r.Erro = ret.Erro.isEmpty() ? QStringLiteral("a SEFAZ não respondeu.") : ret.Erro;
        return r;
    }
    r.Respondido = true;
    // the batch's own status when no event came back (the whole batch refused)
    r.CStat = ret.TemProtocolo ? ret.Protocolo.CStat : ret.CStat;
    r.XMotivo = ret.TemProtocolo ? ret.Protocolo.XMotivo : ret.XMotivo;
    r.NProt = ret.Protocolo.NProt;
    r.DhRegistro = ret.Protocolo.DhRecbto;
    r.Xml = ret.Protocolo.Xml;
    return r;
}

QString Texto(const QByteArray &xml, const char *elemento) {
    const QRegularExpression re(QStringLiteral("<(?:\\w+:)?%1>([^<]*)</").arg(QLatin1String(elemento)));
    return re.match(QString::fromUtf8(xml)).captured(1);
}

} // namespace

namespace EventoNfce {

QByteArray RetEventoCancelamento(const QByteArray &consulta) {
    static const QRegularExpression retEvento(QStringLiteral("<(\\w+:)?retEvento[\\s>].*?</\\1?retEvento>"),
                                              QRegularExpression::DotMatchesEverythingOption);
    const QString texto = QString::fromUtf8(consulta);
    for (auto it = retEvento.globalMatch(texto); it.hasNext();) {
        const QByteArray xml = it.next().captured(0).toUtf8();
        const int cStat = Texto(xml, "cStat").toInt();
        if (Texto(xml, "tpEvento") == u"110111" && (cStat == 135 || cStat == 155)) return xml;
    }
    return {};
}

TResultadoEventoNfce Cancelar(const TConexaoSefaz &evento, const TConexaoSefaz &consulta, int tpAmb,
                              const QString &chave, const QString &nProt, const QString &justificativa,
                              const QDateTime &quando) {
    TResultadoEventoNfce r = Enviar([&] {
        const QByteArray assinado = AssinaturaNfce::Assinar(
            WebServiceNfce::EventoCancelamento(tpAmb, chave, nProt, justificativa, quando),
            evento.Certificado.Arquivo, evento.Certificado.Senha);
        return WebServiceNfce::EnviarEvento(evento, assinado,
                                            quando.toMSecsSinceEpoch() % 1000000000000000LL);
    });
    r.Registrado = r.Respondido && (r.CStat == 135 || r.CStat == 155);
    if (!r.Respondido || r.CStat != 573) return r;

    // Already registered (an earlier answer was lost): the note's own status says how it stands.
    const TRetornoSefaz sit = WebServiceNfce::ConsultarProtocolo(consulta, tpAmb, chave);
    if (!sit.Lido || SituacaoNfce(sit.CStat) != TSituacaoNfce::Cancelada) {
        r.XMotivo += sit.Lido ? QStringLiteral(" (consulta: %1 - %2)").arg(sit.CStat).arg(sit.XMotivo)
                              : QStringLiteral(" (consulta sem resposta: %1)").arg(sit.Erro);
        return r;
    }
    r.Registrado = true;
    r.CStat = sit.CStat;
    r.XMotivo = sit.XMotivo;
    r.Xml = RetEventoCancelamento(sit.Http.Corpo);
    if (r.Xml.isEmpty()) {
        r.Xml = sit.Http.Corpo; // the consultation itself is the record
        r.NProt.clear();
        r.DhRegistro = sit.DhRecbto;
    } else {
        r.NProt = Texto(r.Xml, "nProt");
        r.DhRegistro = Texto(r.Xml, "dhRegEvento");
    }
    return r;
}

TResultadoEventoNfce Inutilizar(const TConexaoSefaz &c, int tpAmb, int cUf, int ano, const QString &cnpj,
                                int serie, int inicial, int final, const QString &justificativa) {
    TResultadoEventoNfce r = Enviar([&] {
        const QByteArray assinado = AssinaturaNfce::Assinar(
            WebServiceNfce::Inutilizacao(tpAmb, cUf, ano, cnpj, serie, inicial, final, justificativa),
            c.Certificado.Arquivo, c.Certificado.Senha);
        return WebServiceNfce::Inutilizar(c, assinado);
    });
    r.Registrado = r.Respondido && r.CStat == 102;
    return r;
}

} // namespace EventoNfce

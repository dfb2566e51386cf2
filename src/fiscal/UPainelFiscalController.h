#pragma once
// The fiscal panel's controller: the panel's tables read with the session's company stamp, the
// contingency queue weighed against the time the state allows, and the question to the state's
// status service, prepared here and asked off the window's thread (Consultar runs on any thread).
#include "UMemTable.h"
#include "UWebServiceNfce.h"
#include "U_PainelFiscalModel.h"

#include <QColor>
#include <QString>

class QWidget;

// What the state's status service said, as the panel shows it.
struct TStatusSefaz {
    enum TSituacao { EmOperacao, ForaDeOperacao, SemResposta, NaoConfigurado } Situacao = SemResposta;
    QString Texto;   // "Em operação", "108 - Serviço Paralisado Momentaneamente", "Sem resposta", ...
    QString Detalhe; // what went wrong, when anything did
};

// How to ask the status service: filled on the window's thread from the company's settings.
struct TPedidoStatusSefaz {
    bool Configurado = false; // a status service address is set
    TConexaoSefaz Conexao;
    int TpAmb = 2;
    int CUf = 0;
    QString Erro; // why the question cannot be asked (the settings or this till's certificate)
};

class TPainelFiscalController {
public:
    TPainelFiscalController();
    TPainelFiscalModel Modelo;

    TMemTable Resumo;    // today's counts, one row
    TMemTable Fila;      // notes waiting for their authorisation
    TMemTable Problemas; // rejections, denials and failures

    // Within this many seconds of the state's limit a queued note asks for attention.
    static constexpr qint64 SegundosAlerta = 2 * 3600;

    // Reads the three tables; false (told) when the server could not be asked.
    bool Atualizar(QWidget *dono);
    // The notes of the report's period (Modelo.Dataini / Datafim) into `destino`.
    bool RelNotas(TMemTable &destino);

    // How many queued notes are past the state's limit, and how many are within SegundosAlerta of it.
    void ContarPrazos(int &vencidas, int &proximas) const;
    // The warning over the queue; empty when every note is in time.
    static QString Aviso(int vencidas, int proximas);
    // The background of a queued note's row: red past the limit, amber near it, none otherwise.
    static QColor CorPrazo(qint64 segundosRestantes);
    // "5 h 12 min", "45 min", "vencido há 1 h 03 min".
    static QString TextoPrazo(qint64 segundosRestantes);

    // Reads the company's settings for the status question (on the window's thread).
    TPedidoStatusSefaz PrepararStatus();
    // Asks the service and reads its answer; never throws (safe on a worker thread).
    static TStatusSefaz Consultar(const TPedidoStatusSefaz &pedido);
};

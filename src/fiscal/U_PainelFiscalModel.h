#pragma once
// The manager's view of the company's NFC-e, read from the database: today's notes counted by status,
// the notes waiting for their authorisation (with the time the state still allows), the rejections and
// failures with their reasons, and the notes of a period for the report. Each fills a table the caller
// gives; false when the server could not be asked.
#include <QString>

class TDM;
extern TDM *DM;
class TMemTable;

class TPainelFiscalModel {
public:
    // The data module the operations run on: the program's, or one a test gives.
    TDM *Dm = DM;

    int CodEmpresa = 0;
    QString CodCnpj;
    // The report's period (days since 30/12/1899): from 00:00:00 of the first day to 23:59:59 of the
    // last.
    double Dataini = 0;
    double Datafim = 0;

    // One row (none when no number was taken today): Autorizadas, Contingencia, Emitidas, Rejeitadas,
    // Denegadas, Canceladas, Inutilizadas, NaoEmitidas (numbers taken, no document), Total.
    bool ResumoDoDia(TMemTable &destino);
    // Codigo, CodPedido, Serie, Numero, Chave, Estatus, Situacao, DataEmissao, Tentativas, UltimoEnvio,
    // Motivo, Limite (when the state's time ends), SegundosRestantes (negative: past it); oldest first.
    bool Fila(TMemTable &destino);
    // Codigo, CodPedido, Serie, Numero, Chave, Estatus, Situacao, CStat, Motivo, Data; newest first.
    bool Problemas(TMemTable &destino);
    // Numero, Serie, Chave, Estatus, Situacao, DataEmissao, Total (the sale's), CodPedido, Notas (1);
    // grouped by status.
    bool RelNotas(TMemTable &destino);
};

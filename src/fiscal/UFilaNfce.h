#pragma once
// The documents still to be sent to the state's service: those issued in offline contingency, and
// normal ones left without an answer (the till that issued them stopped). Every till works the queue
// in the background, one document at a time and one till per document (the database hands each
// out), oldest first, and only while the status service says the state's service is in operation.
//
// Nothing is ever sent twice blindly: before a document is sent its key is looked up (and the key
// of the normal document a contingency replaced); what the service already has is recorded as it
// stands. A normal document found unknown is issued in contingency before it is sent, since the time
// the state allows a normal one has passed.
#include "U_Gateway.h"

#include <QMetaType>
#include <QObject>
#include <QString>

class TDM;
extern TDM *DM;
class TConfiguracao;
class QThread;

struct TResultadoFilaNfce {
    int Pendentes = 0;       // in the queue when the pass began
    int Autorizadas = 0;     // authorised in this pass (sent, or found authorised)
    int Recusadas = 0;       // denied or rejected in this pass
    bool Disponivel = false; // the state's service answered as in operation
    QString Erro;            // why the pass stopped early, if it did
};
Q_DECLARE_METATYPE(TResultadoFilaNfce)

class TFilaNfce {
public:
    TDM *Dm = DM;
    int CodEmpresa = 0;
    QString CodCnpj;
    // A normal document is taken as abandoned after this many minutes without an answer.
    int MinutosSemResposta = 2;

    // One pass over the queue. Blocking: calls the service, so it belongs on a worker thread with a
    // data module of its own (TEnvioFilaNfce).
    TResultadoFilaNfce Processar();
};

// Runs passes of the queue on a worker thread, each with a database session of its own, one at a
// time. Destroying it waits for a pass under way (each call to the service is bounded).
class TEnvioFilaNfce : public QObject {
    Q_OBJECT
public:
    explicit TEnvioFilaNfce(QObject *dono = nullptr);
    ~TEnvioFilaNfce() override;

    // Starts a pass for the company with this program's settings and connection; false when one is
    // under way.
    bool Iniciar(const TConfiguracao &configuracao, const TParametrosConexao &parametros, int codEmpresa,
                 const QString &codCnpj);
    bool Ocupado() const { return FLinha != nullptr; }

signals:
    void Concluido(const TResultadoFilaNfce &resultado);

private:
    QThread *FLinha = nullptr;
    TResultadoFilaNfce FResultado;
};

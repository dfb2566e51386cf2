#pragma once
// A small HTTP server of the tests' own on 127.0.0.1 that serves canned answers, standing in for
// the web services (postal codes, updates). It runs on the test's thread: the program's blocking
// request waits in an event loop, which serves it. Plain http to a loopback host is allowed while
// it lives (Rede::PermitirHttpLocalParaTestes).
#include "URede.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

class TServidorHttpTeste : public QObject {
public:
    struct TResposta {
        int Status = 200;
        QByteArray Corpo;
        QByteArray Tipo = QByteArrayLiteral("application/json; charset=utf-8");
    };

    TServidorHttpTeste() {
        Rede::PermitirHttpLocalParaTestes(true);
        QObject::connect(&FServidor, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = FServidor.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { Ler(s); });
            }
        });
        FServidor.listen(QHostAddress::LocalHost);
    }
    ~TServidorHttpTeste() override { Rede::PermitirHttpLocalParaTestes(false); }

    // "http://127.0.0.1:<port>"
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(FServidor.serverPort()); }
    QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(FServidor.serverPort()); }

    QHash<QByteArray, TResposta> Respostas; // by path as requested (percent-encoding kept)
    TResposta Padrao{404, QByteArrayLiteral("nada aqui"), QByteArrayLiteral("text/plain")};
    bool Mudo = false;          // takes requests and never answers
    QList<QByteArray> Caminhos; // the paths asked for, in order

private:
    void Ler(QTcpSocket *s) {
        QByteArray &pedido = FPedidos[s];
        pedido += s->readAll();
        if (!pedido.contains("\r\n\r\n")) return;
        const QList<QByteArray> linha = pedido.left(pedido.indexOf("\r\n")).split(' ');
        const QByteArray caminho = linha.size() >= 2 ? linha.at(1) : QByteArray();
        Caminhos << caminho;
        FPedidos.remove(s);
        if (Mudo) return;
        const TResposta r = Respostas.value(caminho, Padrao);
        s->write("HTTP/1.1 " + QByteArray::number(r.Status) + " X\r\nContent-Type: " + r.Tipo +
                 "\r\nContent-Length: " + QByteArray::number(r.Corpo.size()) +
                 "\r\nConnection: close\r\n\r\n" + r.Corpo);
        s->disconnectFromHost();
    }

    QTcpServer FServidor;
    QHash<QTcpSocket *, QByteArray> FPedidos;
};

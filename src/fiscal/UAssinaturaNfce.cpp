#include "UAssinaturaNfce.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <memory>
#include <mutex>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

namespace AssinaturaNfce {

namespace {

const xmlChar *Xc(const char *s) {
    return reinterpret_cast<const xmlChar *>(s);
}

// xmlsec reports its errors through a callback; the default one prints them. Nothing of a certificate
// or its password goes through it, but the operator sees our own messages instead.
void ErroSilencioso(const char *, int, const char *, const char *, const char *, int, const char *) {}

// libxml2, OpenSSL and xmlsec are set up once per process, whichever thread signs first.
void Inicializar() {
    static std::once_flag feito;
    std::call_once(feito, [] {
        xmlInitParser();
        if (xmlSecInit() < 0 || xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0)
            throw std::runtime_error("Falha ao iniciar a biblioteca de assinatura digital (xmlsec).");
        xmlSecErrorsSetCallback(ErroSilencioso);
        // No line feeds between the template's tags: the state's service refuses whitespace between
        // tags. (The Base64 values outside SignedInfo lose theirs after signing.)
        xmlSecSetDefaultLineFeed(Xc(""));
    });
}

struct TLiberaKey {
    void operator()(xmlSecKeyPtr k) const { xmlSecKeyDestroy(k); }
};
using TKey = std::unique_ptr<xmlSecKey, TLiberaKey>;

// A loaded certificate and what it was loaded from.
struct TChaveCarregada {
    QDateTime Modificado;
    qint64 Tamanho = 0;
    QByteArray HashSenha; // to tell a changed password, without keeping the password itself
    std::shared_ptr<xmlSecKey> Chave;
};

QMutex GuardaChaves;
QHash<QString, TChaveCarregada> Chaves;

// Reads the PKCS#12 into an xmlsec key: the private key and the signing certificate only (a chain the
// file may carry stays out of KeyInfo).
std::shared_ptr<xmlSecKey> Carregar(const QString &arquivo, const QString &senha) {
    QFile f(arquivo);
    if (!f.exists())
        throw ECertificadoNfce(
            QStringLiteral("Arquivo do certificado digital não encontrado: %1").arg(arquivo).toStdString());
    if (!f.open(QIODevice::ReadOnly))
        throw ECertificadoNfce(QStringLiteral("Não foi possível ler o arquivo do certificado digital: %1")
                                   .arg(arquivo)
                                   .toStdString());
    const QByteArray conteudo = f.readAll();
    f.close();

    BIO *bio = BIO_new_mem_buf(conteudo.constData(), static_cast<int>(conteudo.size()));
    PKCS12 *p12 = bio ? d2i_PKCS12_bio(bio, nullptr) : nullptr;
    BIO_free(bio);
    if (!p12) {
        ERR_clear_error();
        throw ECertificadoNfce("O arquivo do certificado digital não é um certificado A1 (PKCS#12) válido.");
    }
    EVP_PKEY *pkey = nullptr;
    X509 *cert = nullptr;
    STACK_OF(X509) *cadeia = nullptr;
    const QByteArray senhaUtf8 = senha.toUtf8();
    const int ok = PKCS12_parse(p12, senhaUtf8.constData(), &pkey, &cert, &cadeia);
    PKCS12_free(p12);
    sk_X509_pop_free(cadeia, X509_free);
    ERR_clear_error();
    if (!ok) throw ECertificadoNfce("Senha do certificado digital incorreta.");
    if (!pkey || !cert) {
        EVP_PKEY_free(pkey);
        X509_free(cert);
        throw ECertificadoNfce("O certificado digital não contém a chave privada.");
    }
    if (X509_check_private_key(cert, pkey) != 1) {
        EVP_PKEY_free(pkey);
        X509_free(cert);
        ERR_clear_error();
        throw ECertificadoNfce("A chave privada não corresponde ao certificado digital.");
    }

    TKey chave(xmlSecKeyCreate());
    xmlSecKeyDataPtr valor = xmlSecOpenSSLEvpKeyAdopt(pkey);
    if (!chave || !valor || xmlSecKeySetValue(chave.get(), valor) < 0) {
        if (valor)
            xmlSecKeyDataDestroy(valor);
        else
            EVP_PKEY_free(pkey);
        X509_free(cert);
        throw ECertificadoNfce("Não foi possível usar a chave privada do certificado digital.");
    }
    xmlSecKeyDataPtr x509 = xmlSecKeyDataCreate(xmlSecOpenSSLKeyDataX509Id);
    if (!x509 || xmlSecOpenSSLKeyDataX509AdoptCert(x509, cert) < 0) {
        if (x509) xmlSecKeyDataDestroy(x509);
        X509_free(cert);
        throw ECertificadoNfce("Não foi possível usar o certificado digital.");
    }
    if (xmlSecKeyAdoptData(chave.get(), x509) < 0) {
        xmlSecKeyDataDestroy(x509);
        throw ECertificadoNfce("Não foi possível usar o certificado digital.");
    }
    return std::shared_ptr<xmlSecKey>(chave.release(), TLiberaKey());
}

// The key for this file, loaded once while the file stays the same.
std::shared_ptr<xmlSecKey> Chave(const QString &arquivo, const QString &senha) {
    const QFileInfo info(arquivo);
    const QString caminho = info.absoluteFilePath();
    const QByteArray hashSenha = QCryptographicHash::hash(senha.toUtf8(), QCryptographicHash::Sha256);
    QMutexLocker trava(&GuardaChaves);
    const auto it = Chaves.constFind(caminho);
    if (it != Chaves.constEnd() && info.exists() && it->Modificado == info.lastModified() &&
        it->Tamanho == info.size() && it->HashSenha == hashSenha)
        return it->Chave;
    Chaves.remove(caminho);
    TChaveCarregada c;
    c.Chave = Carregar(arquivo, senha);
    c.Modificado = info.lastModified();
    c.Tamanho = info.size();
    c.HashSenha = hashSenha;
    Chaves.insert(caminho, c);
    return c.Chave;
}

// Removes the whitespace-only text between the elements of a subtree (the template's line feeds).
void TirarBrancos(xmlNodePtr no) {
    if (!no) return;
    for (xmlNodePtr filho = no->children; filho;) {
        xmlNodePtr proximo = filho->next;
        if (filho->type == XML_TEXT_NODE && xmlIsBlankNode(filho)) {
            xmlUnlinkNode(filho);
            xmlFreeNode(filho);
        } else if (filho->type == XML_ELEMENT_NODE) {
            TirarBrancos(filho);
        }
        filho = proximo;
    }
}

// Trims the text of a Base64 value (SignatureValue, X509Certificate): no line break inside or around.
void TirarQuebras(xmlNodePtr no) {
    if (!no) return;
    xmlChar *texto = xmlNodeGetContent(no);
    if (!texto) return;
    QByteArray t(reinterpret_cast<const char *>(texto));
    xmlFree(texto);
    t.replace('\n', "").replace('\r', "").replace(' ', "");
    xmlNodeSetContent(no, Xc(t.constData()));
}

xmlNodePtr Filho(xmlNodePtr no, const char *nome) {
    for (xmlNodePtr f = no ? no->children : nullptr; f; f = f->next)
        if (f->type == XML_ELEMENT_NODE && xmlStrEqual(f->name, Xc(nome))) return f;
    return nullptr;
}

struct TLiberaDoc {
    void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};
struct TLiberaCtx {
    void operator()(xmlSecDSigCtxPtr c) const { xmlSecDSigCtxDestroy(c); }
};

} // namespace

QByteArray Assinar(const QByteArray &xml, const QString &arquivoPkcs12, const QString &senha) {
    Inicializar();
    const std::shared_ptr<xmlSecKey> chave = Chave(arquivoPkcs12, senha);

    std::unique_ptr<xmlDoc, TLiberaDoc> doc(
        xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), "nfe.xml", "UTF-8", XML_PARSE_NONET));
    xmlNodePtr raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    // the signed element: a note's infNFe, an event's infEvento, a voiding's infInut
    xmlNodePtr infNFe = Filho(raiz, "infNFe");
    if (!infNFe) infNFe = Filho(raiz, "infEvento");
    if (!infNFe) infNFe = Filho(raiz, "infInut");
    xmlAttrPtr atributoId = infNFe ? xmlHasProp(infNFe, Xc("Id")) : nullptr;
    if (!atributoId) throw std::invalid_argument("O documento não tem infNFe com Id.");
    if (Filho(raiz, "Signature")) throw std::invalid_argument("O documento já está assinado.");
    xmlChar *id = xmlNodeListGetString(doc.get(), atributoId->children, 1);
    const QByteArray uri = QByteArrayLiteral("#") + reinterpret_cast<const char *>(id);
    // Without a DTD, the Id attribute is made an ID by hand so that "#NFe..." finds infNFe.
    xmlAddID(nullptr, doc.get(), id, atributoId);
    xmlFree(id);

    xmlNodePtr assinatura =
        xmlSecTmplSignatureCreate(doc.get(), xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
    if (!assinatura) throw std::runtime_error("Falha ao montar a assinatura digital.");
    xmlAddChild(raiz, assinatura);
    xmlNodePtr referencia = xmlSecTmplSignatureAddReference(assinatura, xmlSecTransformSha1Id, nullptr,
                                                            Xc(uri.constData()), nullptr);
    if (!referencia || !xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformEnvelopedId) ||
        !xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformInclC14NId))
        throw std::runtime_error("Falha ao montar a assinatura digital.");
    xmlNodePtr keyInfo = xmlSecTmplSignatureEnsureKeyInfo(assinatura, nullptr);
    xmlNodePtr x509 = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
    if (!x509 || !xmlSecTmplX509DataAddCertificate(x509))
        throw std::runtime_error("Falha ao montar a assinatura digital.");
    TirarBrancos(assinatura);

    std::unique_ptr<xmlSecDSigCtx, TLiberaCtx> ctx(xmlSecDSigCtxCreate(nullptr));
    if (!ctx) throw std::runtime_error("Falha ao montar a assinatura digital.");
    ctx->signKey = xmlSecKeyDuplicate(chave.get());
    if (!ctx->signKey || xmlSecDSigCtxSign(ctx.get(), assinatura) < 0)
        throw ECertificadoNfce("Falha ao assinar o documento com o certificado digital.");

    // What lies outside SignedInfo is not signed: its line breaks can go.
    TirarQuebras(Filho(assinatura, "SignatureValue"));
    TirarBrancos(Filho(assinatura, "KeyInfo"));
    if (xmlNodePtr certificado = Filho(Filho(keyInfo, "X509Data"), "X509Certificate"))
        TirarQuebras(certificado);

    xmlBufferPtr buffer = xmlBufferCreate();
    xmlNodeDump(buffer, doc.get(), raiz, 0, 0);
    QByteArray saida(reinterpret_cast<const char *>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return saida;
}

QString DigestValue(const QByteArray &assinado) {
    // The one Reference of an NFC-e's signature; with or without a namespace prefix ("ds:DigestValue").
    const qsizetype inicio = assinado.indexOf("DigestValue>");
    if (inicio < 0 || inicio == 0 || (assinado.at(inicio - 1) != '<' && assinado.at(inicio - 1) != ':'))
        return {};
    const qsizetype valor = inicio + qsizetype(sizeof("DigestValue>") - 1);
    const qsizetype fim = assinado.indexOf('<', valor);
    if (fim < 0) return {};
    return QString::fromLatin1(assinado.mid(valor, fim - valor)).trimmed();
}

void EsquecerCertificados() {
    QMutexLocker trava(&GuardaChaves);
    Chaves.clear();
}

} // namespace AssinaturaNfce

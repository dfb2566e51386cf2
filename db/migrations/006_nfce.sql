-- The consumer's electronic receipt (NFC-e, model 65): the company's fiscal settings, the number
-- counter of each series and one document per sale.
--
-- ConfiguracaoFiscal: one row per company; without a row, or with Ativo = 0, no document is made
-- and the till works as it always has. The CSC token and the certificate's password are kept by
-- each till, enciphered, in its settings file: never here.
CREATE TABLE IF NOT EXISTS ConfiguracaoFiscal (
  CodEmpresa      INT          NOT NULL PRIMARY KEY,
  Ativo           TINYINT      NOT NULL DEFAULT 0,
  Ie              VARCHAR(14)  NOT NULL DEFAULT '',
  Crt             TINYINT      NOT NULL DEFAULT 1,
  CodigoMunicipio CHAR(7)      NOT NULL DEFAULT '',
  Serie           SMALLINT     NOT NULL DEFAULT 1,
  Ambiente        TINYINT      NOT NULL DEFAULT 2,
  IdCsc           VARCHAR(6)   NOT NULL DEFAULT '',
  UrlConsulta     VARCHAR(255) NOT NULL DEFAULT '',
  UrlChave        VARCHAR(255) NOT NULL DEFAULT '',
  Alterado        DATETIME     NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  CONSTRAINT ck_ConfFiscal_Ativo CHECK (Ativo IN (0, 1)),
  CONSTRAINT ck_ConfFiscal_Crt CHECK (Crt BETWEEN 1 AND 3),
  CONSTRAINT ck_ConfFiscal_Serie CHECK (Serie BETWEEN 0 AND 999),
  CONSTRAINT ck_ConfFiscal_Ambiente CHECK (Ambiente IN (1, 2)),
  CONSTRAINT fk_ConfFiscal_Empresa FOREIGN KEY (CodEmpresa) REFERENCES Empresa (Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The next number of each series. Taking a number locks this row (FOR UPDATE) inside the sale's
-- closing transaction: two tills closing at once take consecutive numbers, never the same one.
CREATE TABLE IF NOT EXISTS NumeracaoNfce (
  CodEmpresa INT      NOT NULL,
  Serie      SMALLINT NOT NULL,
  Proximo    INT      NOT NULL DEFAULT 1,
  PRIMARY KEY (CodEmpresa, Serie),
  CONSTRAINT ck_Numeracao_Proximo CHECK (Proximo >= 1),
  CONSTRAINT fk_Numeracao_Empresa FOREIGN KEY (CodEmpresa) REFERENCES Empresa (Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One document per sale. 'RESERVADA': the number was taken when the sale closed and no document has
-- been written yet (Motivo tells why, when writing it failed); such a number is voided
-- ('INUTILIZADA') when the document is never issued. 'EMITIDA' / 'CONTINGENCIA': signed, normal or
-- offline-contingency issue; then 'AUTORIZADA' or 'REJEITADA' by the state's service, 'CANCELADA'.
-- Once written, the XML and what names the document never change (trigger below).
CREATE TABLE IF NOT EXISTS Nfce (
  Codigo              INT          NOT NULL AUTO_INCREMENT PRIMARY KEY,
  CodEmpresa          INT          NOT NULL,
  CodPedido           INT          NOT NULL,
  Serie               SMALLINT     NOT NULL,
  Numero              INT          NOT NULL,
  Chave               CHAR(44)     NULL,
  CodigoNumerico      INT          NULL,
  TpEmis              TINYINT      NULL,
  TpAmb               TINYINT      NOT NULL,
  Estatus             VARCHAR(12)  NOT NULL DEFAULT 'RESERVADA',
  DocumentoConsumidor VARCHAR(14)  NOT NULL DEFAULT '',
  DataEmissao         DATETIME     NULL,
  Xml                 MEDIUMTEXT   NULL,
  Protocolo           VARCHAR(20)  NULL,
  Motivo              VARCHAR(255) NULL,
  Criado              DATETIME     NOT NULL DEFAULT CURRENT_TIMESTAMP,
  Alterado            DATETIME     NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  UNIQUE KEY uq_Nfce_Numero (CodEmpresa, Serie, Numero),
  UNIQUE KEY uq_Nfce_Chave (Chave),
  KEY ix_Nfce_Pedido (CodEmpresa, CodPedido),
  KEY ix_Nfce_Estatus (CodEmpresa, Estatus, Criado),
  CONSTRAINT ck_Nfce_Estatus CHECK (Estatus IN ('RESERVADA', 'EMITIDA', 'AUTORIZADA', 'CONTINGENCIA',
                                                'REJEITADA', 'CANCELADA', 'INUTILIZADA')),
  CONSTRAINT ck_Nfce_TpAmb CHECK (TpAmb IN (1, 2)),
  CONSTRAINT fk_Nfce_Empresa FOREIGN KEY (CodEmpresa) REFERENCES Empresa (Codigo),
  CONSTRAINT fk_Nfce_Pedido FOREIGN KEY (CodEmpresa, CodPedido) REFERENCES PedidoVenda (CodEmpresa, Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

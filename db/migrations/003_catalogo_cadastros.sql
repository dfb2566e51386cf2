-- Catalogue and stock (products, packagings, stock ledger, stock count), suppliers, staff,
-- accounts payable and receivable.
--
-- Conventions shared by these tables (as in 002):
--  * every row belongs to one company (CodEmpresa); references between tables go through
--    (CodEmpresa, code), so a row can never point at another company's row;
--  * an optional reference is NULL when absent (the procedures show it as 0);
--  * amounts are DECIMAL(18,4); "no date" is NULL (the procedures turn the zero date into NULL).

-- Suppliers.
CREATE TABLE IF NOT EXISTS Fornecedor (
  Codigo            INT           NOT NULL AUTO_INCREMENT PRIMARY KEY,
  CodEmpresa        INT           NOT NULL,
  Razao             VARCHAR(150)  NOT NULL DEFAULT '',
  NomeFantazia      VARCHAR(150)  NOT NULL DEFAULT '',
  Cnpj              VARCHAR(100)  NOT NULL,
  InscricaoEstadual VARCHAR(80)   NOT NULL DEFAULT '',
  Telefone          VARCHAR(40)   NOT NULL DEFAULT '',
  Email             VARCHAR(150)  NOT NULL DEFAULT '',
  Endereco          VARCHAR(150)  NOT NULL DEFAULT '',
  Numero            INT           NOT NULL DEFAULT 0,
  Complemento       VARCHAR(100)  NOT NULL DEFAULT '',
  Bairro            VARCHAR(100)  NOT NULL DEFAULT '',
  Cidade            VARCHAR(150)  NOT NULL DEFAULT '',
  Estado            VARCHAR(2)    NOT NULL DEFAULT '',
  Cep               VARCHAR(10)   NOT NULL DEFAULT '',
  Pais              VARCHAR(50)   NOT NULL DEFAULT '',
  RegimeTributario  VARCHAR(150)  NOT NULL DEFAULT '',
  DataCadastro      DATETIME      NULL,
  UNIQUE KEY uq_Fornecedor_Empresa (CodEmpresa, Codigo),
  CONSTRAINT fk_Fornecedor_Empresa FOREIGN KEY (CodEmpresa) REFERENCES Empresa (Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Products. Quantidade is the book stock in units; it changes only together with a Kardex row.
-- PrecoVenda is derived: the final cost (or the cost price while there is no final cost) plus
-- the margin, rounded to cents. CodigoBarras is the product's own barcode (NULL when none); the
-- barcodes that are sold and counted live in ProdutoEmbalagem.
CREATE TABLE IF NOT EXISTS Produto (
  Codigo          INT           NOT NULL AUTO_INCREMENT PRIMARY KEY,
  CodEmpresa      INT           NOT NULL,
  Descricao       VARCHAR(150)  NOT NULL,
  CodigoBarras    VARCHAR(50)   NULL,
  unidade         VARCHAR(10)   NOT NULL DEFAULT 'UN',
  Situacao        CHAR(1)       NOT NULL DEFAULT 'A',
  Quantidade      INT           NOT NULL DEFAULT 0,
  Custo           DECIMAL(18,4) NOT NULL DEFAULT 0,
  Margem          DECIMAL(18,4) NOT NULL DEFAULT 0,
  CustoFinal      DECIMAL(18,4) NOT NULL DEFAULT 0,
  PrecoVenda      DECIMAL(18,4) AS
                    (ROUND(IF(CustoFinal > 0, CustoFinal, Custo) * (100 + Margem) / 100, 2)) PERSISTENT,
  caminhoImagem   VARCHAR(500)  NOT NULL DEFAULT '',
  CodFornec       INT           NULL,
  Prateleira      INT           NOT NULL DEFAULT 0,
  Maximo          INT           NOT NULL DEFAULT 0,
  Minimo          INT           NOT NULL DEFAULT 0,
  Categoria       VARCHAR(100)  NOT NULL DEFAULT '',
  DataUltCompra   DATETIME      NULL,
  DataCadastro    DATETIME      NULL,
  DataAtualizacao DATETIME      NULL,
  -- fiscal data
  ipi             DECIMAL(18,4) NOT NULL DEFAULT 0,
  icm             DECIMAL(18,4) NOT NULL DEFAULT 0,
  ncm             VARCHAR(20)   NOT NULL DEFAULT '',
  peso            DECIMAL(18,4) NOT NULL DEFAULT 0,
  csosn           VARCHAR(10)   NOT NULL DEFAULT '',
  cfop            INT           NOT NULL DEFAULT 0,
  CEST            VARCHAR(20)   NOT NULL DEFAULT '',
  CST             VARCHAR(10)   NOT NULL DEFAULT '',
  ICMSCST         DECIMAL(18,4) NOT NULL DEFAULT 0,
  ICMSPICMS       DECIMAL(18,4) NOT NULL DEFAULT 0,
  ICMSVICMS       DECIMAL(18,4) NOT NULL DEFAULT 0,
  IPICST          DECIMAL(18,4) NOT NULL DEFAULT 0,
  IPIVBC          DECIMAL(18,4) NOT NULL DEFAULT 0,
  IPIVIPI         DECIMAL(18,4) NOT NULL DEFAULT 0,
  PISCST          DECIMAL(18,4) NOT NULL DEFAULT 0,
  PISVBC          DECIMAL(18,4) NOT NULL DEFAULT 0,
  PISPPIS         DECIMAL(18,4) NOT NULL DEFAULT 0,
  PISVPIS         DECIMAL(18,4) NOT NULL DEFAULT 0,
  COFINSCST       DECIMAL(18,4) NOT NULL DEFAULT 0,
  COFINSVBC       DECIMAL(18,4) NOT NULL DEFAULT 0,
  COFINSPCOFINS   DECIMAL(18,4) NOT NULL DEFAULT 0,
  COFINSVCOFINS   DECIMAL(18,4) NOT NULL DEFAULT 0,
  AliquotaIcms    DECIMAL(18,4) NOT NULL DEFAULT 0,
  AliquotaIPI     DECIMAL(18,4) NOT NULL DEFAULT 0,
  AliquotaPIS     DECIMAL(18,4) NOT NULL DEFAULT 0,
  AliquotaCOFINS  DECIMAL(18,4) NOT NULL DEFAULT 0,
  RedBcIcms       DECIMAL(18,4) NOT NULL DEFAULT 0,
  BcIcms          DECIMAL(18,4) NOT NULL DEFAULT 0,
  ImpFederal      DECIMAL(18,4) NOT NULL DEFAULT 0,
  -- final-cost components
  Frete           DECIMAL(18,4) NOT NULL DEFAULT 0,
  Seguro          DECIMAL(18,4) NOT NULL DEFAULT 0,
  OutraDesp       DECIMAL(18,4) NOT NULL DEFAULT 0,
  DespExtra       DECIMAL(18,4) NOT NULL DEFAULT 0,
  UNIQUE KEY uq_Produto_Empresa (CodEmpresa, Codigo),
  UNIQUE KEY uq_Produto_CodigoBarras (CodEmpresa, CodigoBarras),
  KEY ix_Produto_Descricao (CodEmpresa, Descricao),
  CONSTRAINT ck_Produto_Situacao CHECK (Situacao IN ('A', 'I')),
  CONSTRAINT fk_Produto_Empresa FOREIGN KEY (CodEmpresa) REFERENCES Empresa (Codigo),
  CONSTRAINT fk_Produto_Fornecedor FOREIGN KEY (CodEmpresa, CodFornec) REFERENCES Fornecedor (CodEmpresa, Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- A unit in which a product is sold, received and counted: its own barcode, how many product
-- units it holds (Fator) and the discount in percent on the unit price when sold this way.
-- A barcode names one packaging of the company (unique key: the till's look-up).
CREATE TABLE IF NOT EXISTS ProdutoEmbalagem (
  id_embalagem  INT           NOT NULL AUTO_INCREMENT PRIMARY KEY,
  CodEmpresa    INT           NOT NULL,
  Produto       INT           NOT NULL,
  Embalagem     VARCHAR(10)   NOT NULL,
  Fator         INT           NOT NULL DEFAULT 1,
  CodigoBarras  VARCHAR(50)   NOT NULL,
  Desconto      DECIMAL(18,4) NOT NULL DEFAULT 0,
  UNIQUE KEY uq_Embalagem_CodigoBarras (CodEmpresa, CodigoBarras),
  KEY ix_Embalagem_Produto (CodEmpresa, Produto),
  CONSTRAINT ck_Embalagem_Fator CHECK (Fator >= 1),
  CONSTRAINT ck_Embalagem_Desconto CHECK (Desconto >= 0 AND Desconto <= 100),
  CONSTRAINT fk_Embalagem_Empresa FOREIGN KEY (CodEmpresa) REFERENCES Empresa (Codigo),
  CONSTRAINT fk_Embalagem_Produto FOREIGN KEY (CodEmpresa, Produto) REFERENCES Produto (CodEmpresa, Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The stock ledger: one row per change of a product's book stock. Quantidade is the signed
-- change in units, so the sum of a product's rows is its book stock. Tipo: 'I' opening stock,
-- 'E' entry, 'DV' return of a sale (both add), 'DC' return to the supplier, 'V' sale (both
-- remove). Pedido: the sale written off ('V' rows).
CREATE TABLE IF NOT EXISTS Kardex (
  Codigo        INT           NOT NULL AUTO_INCREMENT PRIMARY KEY,
  CodEmpresa    INT           NOT NULL,
  Produto       INT           NOT NULL,
  CodigoBarras  VARCHAR(50)   NOT NULL DEFAULT '',
  Tipo          VARCHAR(2)    NOT NULL,
  Quantidade    INT           NOT NULL,
  NF            INT           NOT NULL DEFAULT 0,
  Motivo        VARCHAR(100)  NOT NULL DEFAULT '',
  Usuario       VARCHAR(100)  NOT NULL DEFAULT '',
  Pedido        INT           NULL,
  DataHora      DATETIME      NOT NULL DEFAULT CURRENT_TIMESTAMP,
  KEY ix_Kardex_Produto (CodEmpresa, Produto, DataHora),
  KEY ix_Kardex_Data (CodEmpresa, DataHora),
  KEY ix_Kardex_Pedido (CodEmpresa, Pedido),
  CONSTRAINT ck_Kardex_Tipo CHECK (Tipo IN ('I', 'E', 'DV', 'DC', 'V')),
  CONSTRAINT fk_Kardex_Empresa FOREIGN KEY (CodEmpresa) REFERENCES Empresa (Codigo),
  CONSTRAINT fk_Kardex_Produto FOREIGN KEY (CodEmpresa, Produto) REFERENCES Produto (CodEmpresa, Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The physical stock count in progress: one row per barcode reading, until the count is
-- cleared. A product's count is the sum of its readings. Diferenca keeps what the till computed
-- after the reading (counted minus book stock), for the record.
CREATE TABLE IF NOT EXISTS ContagemEstoque (
  Codigo        INT           NOT NULL AUTO_INCREMENT PRIMARY KEY,
  CodEmpresa    INT           NOT NULL,
  Produto       INT           NOT NULL,
  CodigoBarras  VARCHAR(50)   NOT NULL DEFAULT '',
  Quantidade    INT           NOT NULL,
  Diferenca     INT           NOT NULL DEFAULT 0,
  DataHora      DATETIME      NOT NULL DEFAULT CURRENT_TIMESTAMP,
  KEY ix_Contagem_Produto (CodEmpresa, Produto),
  CONSTRAINT fk_Contagem_Empresa FOREIGN KEY (CodEmpresa) REFERENCES Empresa (Codigo),
  CONSTRAINT fk_Contagem_Produto FOREIGN KEY (CodEmpresa, Produto) REFERENCES Produto (CodEmpresa, Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Staff members. Codlogin: the user account the member logs in with (NULL for none).
CREATE TABLE IF NOT EXISTS Vendedor (
  Codigo           INT           NOT NULL AUTO_INCREMENT PRIMARY KEY,
  CodEmpresa       INT           NOT NULL,
  Nome             VARCHAR(100)  NOT NULL DEFAULT '',
  Codlogin         INT           NULL,
  Cargo            VARCHAR(50)   NOT NULL DEFAULT '',
  Fone             VARCHAR(20)   NOT NULL DEFAULT '',
  Celular          VARCHAR(20)   NOT NULL DEFAULT '',
  Cadastro         DATETIME      NULL,
  Nascimento       DATETIME      NULL,
  CPF              VARCHAR(80)   NOT NULL DEFAULT '',
  RG               VARCHAR(100)  NOT NULL DEFAULT '',
  Sexo             VARCHAR(1)    NOT NULL DEFAULT '',
  Email            VARCHAR(150)  NOT NULL DEFAULT '',
  Endereco         VARCHAR(150)  NOT NULL DEFAULT '',
  Numero           INT           NOT NULL DEFAULT 0,
  Complemento      VARCHAR(100)  NOT NULL DEFAULT '',
  Bairro           VARCHAR(100)  NOT NULL DEFAULT '',
  Cidade           VARCHAR(150)  NOT NULL DEFAULT '',
  Estado           VARCHAR(2)    NOT NULL DEFAULT '',
  Cep              VARCHAR(10)   NOT NULL DEFAULT '',
  Pais             VARCHAR(50)   NOT NULL DEFAULT '',
  DataAdmissao     DATETIME      NULL,
  DataDemissao     DATETIME      NULL,
  Salario          DECIMAL(18,4) NOT NULL DEFAULT 0,
  Departamento     VARCHAR(40)   NOT NULL DEFAULT '',
  TipoContrato     VARCHAR(100)  NOT NULL DEFAULT '',
  JornadaTrabalho  VARCHAR(80)   NOT NULL DEFAULT '',
  NumeroCTPS       VARCHAR(50)   NOT NULL DEFAULT '',
  SerieCTPS        VARCHAR(150)  NOT NULL DEFAULT '',
  Status           VARCHAR(20)   NOT NULL DEFAULT 'ATIVO',
  UNIQUE KEY uq_Vendedor_Empresa (CodEmpresa, Codigo),
  CONSTRAINT fk_Vendedor_Empresa FOREIGN KEY (CodEmpresa) REFERENCES Empresa (Codigo),
  CONSTRAINT fk_Vendedor_Usuario FOREIGN KEY (CodEmpresa, Codlogin) REFERENCES Usuario (CodEmpresa, Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Bills to pay. CodiFor: the supplier; CodFunc: the user account of the staff member concerned.
CREATE TABLE IF NOT EXISTS ContasPagar (
  Codigo         INT           NOT NULL AUTO_INCREMENT PRIMARY KEY,
  CodEmpresa     INT           NOT NULL,
  Descricao      VARCHAR(100)  NOT NULL DEFAULT '',
  Emissao        DATETIME      NULL,
  Vencimento     DATETIME      NULL,
  Parcela        VARCHAR(10)   NOT NULL DEFAULT '',
  Prazo          INT           NOT NULL DEFAULT 0,
  ValoraPagar    DECIMAL(18,4) NOT NULL DEFAULT 0,
  ValorPago      DECIMAL(18,4) NOT NULL DEFAULT 0,
  DataPagamento  DATETIME      NULL,
  Banco          VARCHAR(100)  NOT NULL DEFAULT '',
  Fatura         VARCHAR(150)  NOT NULL DEFAULT '',
  Numcheque      VARCHAR(50)   NOT NULL DEFAULT '',
  CodiFor        INT           NULL,
  CodFunc        INT           NULL,
  KEY ix_ContasPagar_Empresa (CodEmpresa, Codigo),
  KEY ix_ContasPagar_Vencimento (CodEmpresa, Vencimento),
  CONSTRAINT fk_ContasPagar_Empresa FOREIGN KEY (CodEmpresa) REFERENCES Empresa (Codigo),
  CONSTRAINT fk_ContasPagar_Fornecedor FOREIGN KEY (CodEmpresa, CodiFor) REFERENCES Fornecedor (CodEmpresa, Codigo),
  CONSTRAINT fk_ContasPagar_Usuario FOREIGN KEY (CodEmpresa, CodFunc) REFERENCES Usuario (CodEmpresa, Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Amounts to receive. CodCli: the customer's code (0 when none; customers are kept elsewhere).
-- DataTransacao: when the record was last saved.
CREATE TABLE IF NOT EXISTS ContasReceber (
  Codigo           INT           NOT NULL AUTO_INCREMENT PRIMARY KEY,
  CodEmpresa       INT           NOT NULL,
  Descricao        VARCHAR(100)  NOT NULL DEFAULT '',
  Emissao          DATETIME      NULL,
  Vencimento       DATETIME      NULL,
  TipoPagamento    VARCHAR(20)   NOT NULL DEFAULT '',
  Valorareceber    DECIMAL(18,4) NOT NULL DEFAULT 0,
  ValorRecebido    DECIMAL(18,4) NOT NULL DEFAULT 0,
  DataRecebimento  DATETIME      NULL,
  DataTransacao    DATETIME      NULL,
  Banco            VARCHAR(100)  NOT NULL DEFAULT '',
  Fatura           VARCHAR(150)  NOT NULL DEFAULT '',
  NF               VARCHAR(50)   NOT NULL DEFAULT '',
  Numcheque        VARCHAR(50)   NOT NULL DEFAULT '',
  CodCli           INT           NOT NULL DEFAULT 0,
  KEY ix_ContasReceber_Empresa (CodEmpresa, Codigo),
  KEY ix_ContasReceber_Vencimento (CodEmpresa, Vencimento),
  CONSTRAINT fk_ContasReceber_Empresa FOREIGN KEY (CodEmpresa) REFERENCES Empresa (Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Sales: the items' products are catalogue products, and a closed sale is written off from
-- stock once (EstoqueBaixado 1 afterwards, set together with its ledger rows).
ALTER TABLE ItemPedidoVenda
  ADD CONSTRAINT fk_Item_Produto FOREIGN KEY IF NOT EXISTS (CodEmpresa, Produto) REFERENCES Produto (CodEmpresa, Codigo);

ALTER TABLE PedidoVenda
  ADD COLUMN IF NOT EXISTS EstoqueBaixado TINYINT NOT NULL DEFAULT 0;

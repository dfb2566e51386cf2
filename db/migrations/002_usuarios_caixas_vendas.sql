-- Users, registers with their shifts and withdrawals, sales and their items.
--
-- Conventions shared by these tables:
--  * every row belongs to one company (CodEmpresa); child rows point to their parent through
--    (CodEmpresa, code), so a row can never hang under another company's parent;
--  * users and registers are never physically deleted (Ativo = 0): sales, shifts, withdrawals
--    and the reports keep naming the people and registers they were made by;
--  * a register is open while it has a MovimentoCaixa row without DataFechamento (at most one);
--  * a sale is 'ABERTO' while it is being rung up, 'FECHADO' once paid and 'CANCELADO' when
--    cancelled; only 'FECHADO' sales count for stock write-off, register totals and the sales
--    reports. Cancelled sales keep their items, for the record.

-- A till of the company.
CREATE TABLE IF NOT EXISTS Caixa (
  CaixaID      INT          NOT NULL AUTO_INCREMENT PRIMARY KEY,
  CodEmpresa   INT          NOT NULL,
  NomeCaixa    VARCHAR(100) NOT NULL,
  Localizacao  VARCHAR(100) NOT NULL DEFAULT '',
  Ativo        TINYINT      NOT NULL DEFAULT 1,
  UNIQUE KEY uq_Caixa_Empresa (CodEmpresa, CaixaID),
  CONSTRAINT fk_Caixa_Empresa FOREIGN KEY (CodEmpresa) REFERENCES Empresa (Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- A person who may log in. Senha holds fn_HashSenha(password), never the password.
-- Caixa: the register the user works at (NULL for none; the procedures show it as 0).
CREATE TABLE IF NOT EXISTS Usuario (
  Codigo       INT          NOT NULL AUTO_INCREMENT PRIMARY KEY,
  CodEmpresa   INT          NOT NULL,
  Nome         VARCHAR(100) NOT NULL,
  Senha        CHAR(64)     NOT NULL,
  Caixa        INT          NULL,
  Gerente      TINYINT      NOT NULL DEFAULT 0,
  TCaixa       TINYINT      NOT NULL DEFAULT 0,
  Ativo        TINYINT      NOT NULL DEFAULT 1,
  -- one active user per name and company (compared without regard to case): the login looks
  -- a user up by name
  NomeAtivo    VARCHAR(100) AS (IF(Ativo = 1, Nome, NULL)) PERSISTENT,
  UNIQUE KEY uq_Usuario_Empresa (CodEmpresa, Codigo),
  UNIQUE KEY uq_Usuario_NomeAtivo (CodEmpresa, NomeAtivo),
  CONSTRAINT fk_Usuario_Empresa FOREIGN KEY (CodEmpresa) REFERENCES Empresa (Codigo),
  CONSTRAINT fk_Usuario_Caixa FOREIGN KEY (CodEmpresa, Caixa) REFERENCES Caixa (CodEmpresa, CaixaID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One shift of a register: opened with ValorInicial by CodFunc (staff code, 0 when not known),
-- closed with the amounts counted per means of payment. Cheque is the booked cheque total of the
-- shift, taken at closing (cheques are not counted at the drawer).
CREATE TABLE IF NOT EXISTS MovimentoCaixa (
  MovimentoID       INT           NOT NULL AUTO_INCREMENT PRIMARY KEY,
  CodEmpresa        INT           NOT NULL,
  CaixaID           INT           NOT NULL,
  CodFunc           INT           NOT NULL DEFAULT 0,
  DataHoraMovimento DATETIME      NOT NULL,
  ValorInicial      DECIMAL(18,4) NOT NULL DEFAULT 0,
  DataFechamento    DATETIME      NULL,
  ValorFinal        DECIMAL(18,4) NOT NULL DEFAULT 0,
  Dinheiro          DECIMAL(18,4) NOT NULL DEFAULT 0,
  Debito            DECIMAL(18,4) NOT NULL DEFAULT 0,
  Credito           DECIMAL(18,4) NOT NULL DEFAULT 0,
  Pix               DECIMAL(18,4) NOT NULL DEFAULT 0,
  Outros            DECIMAL(18,4) NOT NULL DEFAULT 0,
  Cheque            DECIMAL(18,4) NOT NULL DEFAULT 0,
  Saida             DECIMAL(18,4) NOT NULL DEFAULT 0,
  Troco             DECIMAL(18,4) NOT NULL DEFAULT 0,
  Sangria           DECIMAL(18,4) NOT NULL DEFAULT 0,
  -- 1 while open, NULL once closed: the unique key allows one open shift per register
  Aberto            TINYINT AS (IF(DataFechamento IS NULL, 1, NULL)) PERSISTENT,
  UNIQUE KEY uq_Movimento_Empresa (CodEmpresa, MovimentoID),
  UNIQUE KEY uq_Movimento_Aberto (CaixaID, Aberto),
  KEY ix_Movimento_Fechamento (CodEmpresa, DataFechamento),
  CONSTRAINT fk_Movimento_Empresa FOREIGN KEY (CodEmpresa) REFERENCES Empresa (Codigo),
  CONSTRAINT fk_Movimento_Caixa FOREIGN KEY (CodEmpresa, CaixaID) REFERENCES Caixa (CodEmpresa, CaixaID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Cash taken out of a register's drawer during a shift. Operador: the user code typed at the
-- till (0 when none).
CREATE TABLE IF NOT EXISTS Sangria (
  Codigo       INT           NOT NULL AUTO_INCREMENT PRIMARY KEY,
  CodEmpresa   INT           NOT NULL,
  CaixaID      INT           NOT NULL,
  MovimentoID  INT           NOT NULL,
  DataHora     DATETIME      NOT NULL,
  Valor        DECIMAL(18,4) NOT NULL,
  Motivo       VARCHAR(255)  NOT NULL DEFAULT '',
  Operador     INT           NOT NULL DEFAULT 0,
  KEY ix_Sangria_Movimento (MovimentoID),
  CONSTRAINT fk_Sangria_Empresa FOREIGN KEY (CodEmpresa) REFERENCES Empresa (Codigo),
  CONSTRAINT fk_Sangria_Caixa FOREIGN KEY (CodEmpresa, CaixaID) REFERENCES Caixa (CodEmpresa, CaixaID),
  CONSTRAINT fk_Sangria_Movimento FOREIGN KEY (CodEmpresa, MovimentoID)
    REFERENCES MovimentoCaixa (CodEmpresa, MovimentoID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- A sale. Vendedor: code of the user who sells (Usuario.Codigo). Data: when it was started;
-- DataFechamento: when it was paid; the Cancel* columns record who cancelled it, why and when.
-- UltimoItem: the last item number handed out (items are numbered under a lock of this row).
CREATE TABLE IF NOT EXISTS PedidoVenda (
  Codigo                INT           NOT NULL AUTO_INCREMENT PRIMARY KEY,
  CodEmpresa            INT           NOT NULL,
  Data                  DATETIME      NOT NULL,
  Vendedor              INT           NOT NULL DEFAULT 0,
  Cliente               INT           NOT NULL DEFAULT 0,
  CaixaID               INT           NOT NULL,
  MovimentoID           INT           NOT NULL,
  Estatus               VARCHAR(10)   NOT NULL DEFAULT 'ABERTO',
  TotalDesconto         DECIMAL(18,4) NOT NULL DEFAULT 0,
  TotalPedido           DECIMAL(18,4) NOT NULL DEFAULT 0,
  Debito                DECIMAL(18,4) NOT NULL DEFAULT 0,
  Credito               DECIMAL(18,4) NOT NULL DEFAULT 0,
  Dinheiro              DECIMAL(18,4) NOT NULL DEFAULT 0,
  Cheque                DECIMAL(18,4) NOT NULL DEFAULT 0,
  Outros                DECIMAL(18,4) NOT NULL DEFAULT 0,
  Pix                   DECIMAL(18,4) NOT NULL DEFAULT 0,
  Troco                 DECIMAL(18,4) NOT NULL DEFAULT 0,
  DataFechamento        DATETIME      NULL,
  DataCancelamento      DATETIME      NULL,
  OperadorCancelamento  INT           NULL,
  MotivoCancelamento    VARCHAR(255)  NULL,
  UltimoItem            INT           NOT NULL DEFAULT 0,
  UNIQUE KEY uq_Pedido_Empresa (CodEmpresa, Codigo),
  KEY ix_Pedido_Estatus (CodEmpresa, Estatus, Codigo),
  KEY ix_Pedido_Fechamento (CodEmpresa, Estatus, DataFechamento),
  KEY ix_Pedido_Cancelamento (CodEmpresa, DataCancelamento),
  KEY ix_Pedido_Movimento (MovimentoID, Estatus),
  CONSTRAINT ck_Pedido_Estatus CHECK (Estatus IN ('ABERTO', 'FECHADO', 'CANCELADO')),
  CONSTRAINT fk_Pedido_Empresa FOREIGN KEY (CodEmpresa) REFERENCES Empresa (Codigo),
  CONSTRAINT fk_Pedido_Caixa FOREIGN KEY (CodEmpresa, CaixaID) REFERENCES Caixa (CodEmpresa, CaixaID),
  CONSTRAINT fk_Pedido_Movimento FOREIGN KEY (CodEmpresa, MovimentoID)
    REFERENCES MovimentoCaixa (CodEmpresa, MovimentoID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- An item of a sale, numbered 1, 2, 3... within the sale in the order rung up. Quantidade is in
-- stock units (packaging factor x QuantTela), QuantTela in packages as typed; CodBarras is the
-- barcode that was read; Desconto is a percentage. Produto references Produto (foreign key added
-- with the catalogue tables).
CREATE TABLE IF NOT EXISTS ItemPedidoVenda (
  CodEmpresa     INT           NOT NULL,
  CodPedido      INT           NOT NULL,
  CodItem        INT           NOT NULL,
  Produto        INT           NOT NULL,
  CodBarras      VARCHAR(50)   NOT NULL DEFAULT '',
  Quantidade     INT           NOT NULL,
  QuantTela      INT           NOT NULL,
  ValorUnitario  DECIMAL(18,4) NOT NULL DEFAULT 0,
  Desconto       DECIMAL(18,4) NOT NULL DEFAULT 0,
  Total          DECIMAL(18,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (CodEmpresa, CodPedido, CodItem),
  KEY ix_Item_Produto (CodEmpresa, Produto),
  CONSTRAINT fk_Item_Empresa FOREIGN KEY (CodEmpresa) REFERENCES Empresa (Codigo),
  CONSTRAINT fk_Item_Pedido FOREIGN KEY (CodEmpresa, CodPedido) REFERENCES PedidoVenda (CodEmpresa, Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

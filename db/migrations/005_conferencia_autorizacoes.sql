-- A closing keeps both sides of the count, and every manager's consent at the till is kept.
--
-- MovimentoCaixa: the columns Dinheiro ... Sangria hold the amounts counted at closing; the new
-- *Lancado columns hold what the database had booked for the shift at that moment (worked out by
-- SP_FechamentoCaixa under the register's lock), so the difference of each means can be shown at
-- any later time. Cheque now holds the counted cheques like the other means; before, it held the
-- booked cheque total, which therefore moves to ChequeLancado. For shifts closed before this
-- migration the booked amounts are worked out from their sales and withdrawals, and ValorFinal,
-- which several formulas had given, is worked out again by the closing total's one formula
-- (fn_TotalFechamento): opening float + every means - withdrawals - change.
ALTER TABLE MovimentoCaixa
  ADD COLUMN IF NOT EXISTS DinheiroLancado DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS DebitoLancado   DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS CreditoLancado  DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS PixLancado      DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS ChequeLancado   DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS OutrosLancado   DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS SangriaLancado  DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS TrocoLancado    DECIMAL(18,4) NOT NULL DEFAULT 0;

UPDATE MovimentoCaixa m
  LEFT JOIN (SELECT MovimentoID, SUM(Dinheiro) AS Dinheiro, SUM(Debito) AS Debito,
                    SUM(Credito) AS Credito, SUM(Pix) AS Pix, SUM(Outros) AS Outros,
                    SUM(Troco) AS Troco
               FROM PedidoVenda WHERE Estatus = 'FECHADO' GROUP BY MovimentoID) v
         ON v.MovimentoID = m.MovimentoID
  LEFT JOIN (SELECT MovimentoID, SUM(Valor) AS Sangria FROM Sangria GROUP BY MovimentoID) s
         ON s.MovimentoID = m.MovimentoID
   SET m.DinheiroLancado = COALESCE(v.Dinheiro, 0),
       m.DebitoLancado = COALESCE(v.Debito, 0),
       m.CreditoLancado = COALESCE(v.Credito, 0),
       m.PixLancado = COALESCE(v.Pix, 0),
       m.ChequeLancado = m.Cheque,
       m.OutrosLancado = COALESCE(v.Outros, 0),
       m.TrocoLancado = COALESCE(v.Troco, 0),
       m.SangriaLancado = COALESCE(s.Sangria, 0),
       m.ValorFinal = (m.ValorInicial + m.Dinheiro + m.Debito + m.Credito + m.Pix + m.Cheque + m.Outros)
                      - (m.Sangria + m.Troco)
 WHERE m.DataFechamento IS NOT NULL;

-- A cancelled sale names the manager who consented (Usuario.Codigo); OperadorCancelamento is the
-- user who operated the till.
ALTER TABLE PedidoVenda
  ADD COLUMN IF NOT EXISTS GerenteCancelamento INT NULL AFTER OperadorCancelamento;

-- An item deleted from an open sale with a manager's consent: a copy of the item as it was, who
-- operated the till (the sale's Vendedor), the manager who consented, the reason and the time.
CREATE TABLE IF NOT EXISTS ItemPedidoVendaExcluido (
  Codigo         INT           NOT NULL AUTO_INCREMENT PRIMARY KEY,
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
  Operador       INT           NOT NULL DEFAULT 0,
  Gerente        INT           NOT NULL,
  Motivo         VARCHAR(255)  NOT NULL DEFAULT '',
  DataHora       DATETIME      NOT NULL,
  KEY ix_ItemExcluido_Data (CodEmpresa, DataHora),
  UNIQUE KEY uq_ItemExcluido_Item (CodEmpresa, CodPedido, CodItem),
  CONSTRAINT fk_ItemExcluido_Pedido FOREIGN KEY (CodEmpresa, CodPedido)
    REFERENCES PedidoVenda (CodEmpresa, Codigo),
  CONSTRAINT fk_ItemExcluido_Gerente FOREIGN KEY (CodEmpresa, Gerente)
    REFERENCES Usuario (CodEmpresa, Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

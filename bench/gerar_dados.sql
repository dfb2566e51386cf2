-- Volume data for the database benchmark (bench/bench_db.cpp), for demo company 1, on a database
-- freshly created with the demo data (scripts/db-apply.sh --demo). Run as administrator:
--   mariadb --socket=SOCK DATABASE < bench/gerar_dados.sql
-- Adds:
--  * 100,000 active products, each sold by the unit ("UN", factor 1, the product's own barcode
--    "20" + 11 digits) and by the box ("CX", 12 units, barcode "21" + 11 digits, 5 % off), with
--    their opening stock in the ledger (enough for the year's sales);
--  * one closed shift per register per day over the 365 days before today;
--  * 100,000 paid sales (274 a day, alternating between the two registers, 08:00 to 20:00),
--    with 1 to 19 items each and 50 items every 500th sale: about 1,000,000 items. Each sale is
--    written off from stock as sp_BaixaEstoque does it (ledger rows 'V', EstoqueBaixado = 1),
--    and each shift is closed with the booked amounts counted exactly.
-- Every derived value matches what the procedures keep: item numbers and UltimoItem, item
-- prices (the unit price under the packaging's discount) and totals, sale totals and payments,
-- shift totals, book stock = sum of the ledger. Codes are taken after the ones already there, so
-- the demo rows stay as they are. Not meant to be run twice on the same database (the barcodes
-- would clash and the first statement fails).
-- Products are picked with a skew (low numbers sell more often), as in a real shop. Pseudo-random
-- choices come from CRC32 of the row's numbers, so every run produces the same data relative to
-- the day it runs.

-- This session only: intermediate results (the per-sale and per-product sums) stay in memory
-- rather than in the server's temporary folder, which other programs share.
SET SESSION max_heap_table_size = 268435456, tmp_table_size = 268435456;

SET @empresa := 1;
SET @dias := 365, @vendas_dia := 274, @vendas := 100000, @produtos := 100000;
SET @hoje := CURDATE();
SET @inicio := @hoje - INTERVAL @dias DAY;

SET @p0 := (SELECT COALESCE(MAX(Codigo), 0) FROM Produto);
SET @m0 := (SELECT COALESCE(MAX(MovimentoID), 0) FROM MovimentoCaixa);
SET @v0 := (SELECT COALESCE(MAX(Codigo), 0) FROM PedidoVenda);
SET @forn := (SELECT MIN(Codigo) FROM Fornecedor WHERE CodEmpresa = @empresa);
-- the user working at each register (the seller of its sales) and that user's staff code
SET @u1 := COALESCE((SELECT MIN(Codigo) FROM Usuario WHERE CodEmpresa = @empresa AND Caixa = 1 AND Ativo = 1), 0);
SET @u2 := COALESCE((SELECT MIN(Codigo) FROM Usuario WHERE CodEmpresa = @empresa AND Caixa = 2 AND Ativo = 1), 0);
SET @f1 := COALESCE((SELECT MIN(Codigo) FROM Vendedor WHERE CodEmpresa = @empresa AND Codlogin = @u1), 0);
SET @f2 := COALESCE((SELECT MIN(Codigo) FROM Vendedor WHERE CodEmpresa = @empresa AND Codlogin = @u2), 0);

-- Products: cost 0.50 to 50.49, margin 20 % to 59 %; stock set at the end from the ledger.
INSERT INTO Produto (Codigo, CodEmpresa, Descricao, CodigoBarras, unidade, Situacao, Quantidade,
                     Custo, Margem, CodFornec, Prateleira, Maximo, Minimo, Categoria,
                     DataUltCompra, DataCadastro, DataAtualizacao, ncm, csosn, cfop, CST)
SELECT @p0 + s.seq, @empresa,
       CONCAT(ELT(1 + s.seq % 8, 'ARROZ', 'FEIJAO', 'MACARRAO', 'BISCOITO', 'SUCO', 'SABONETE',
                  'DETERGENTE', 'CHOCOLATE'), ' ITEM ', LPAD(s.seq, 6, '0')),
       CONCAT('20', LPAD(s.seq, 11, '0')), 'UN', 'A', 0,
       0.50 + (s.seq % 5000) / 100, 20 + s.seq % 40, @forn, 1 + s.seq % 30, 2000, 50,
       ELT(1 + s.seq % 4, 'MERCEARIA', 'BEBIDAS', 'LIMPEZA', 'HIGIENE'),
       @inicio, @inicio, @inicio, '19059090', '102', 5102, '00'
  FROM seq_1_to_100000 s;

INSERT INTO ProdutoEmbalagem (CodEmpresa, Produto, Embalagem, Fator, CodigoBarras, Desconto)
SELECT @empresa, @p0 + s.seq, 'UN', 1, CONCAT('20', LPAD(s.seq, 11, '0')), 0
  FROM seq_1_to_100000 s;
INSERT INTO ProdutoEmbalagem (CodEmpresa, Produto, Embalagem, Fator, CodigoBarras, Desconto)
SELECT @empresa, @p0 + s.seq, 'CX', 12, CONCAT('21', LPAD(s.seq, 11, '0')), 5
  FROM seq_1_to_100000 s;

-- Shifts: register 1 and 2 every day, 07:30 to 20:30, opened with 200.00 by the staff member
-- of the register's user (0 when none). Closing amounts are filled in at the end.
INSERT INTO MovimentoCaixa (MovimentoID, CodEmpresa, CaixaID, CodFunc, DataHoraMovimento,
                            ValorInicial, DataFechamento)
SELECT @m0 + d.seq * 2 + c.seq, @empresa, c.seq, IF(c.seq = 1, @f1, @f2),
       @inicio + INTERVAL d.seq DAY + INTERVAL 450 MINUTE, 200,
       @inicio + INTERVAL d.seq DAY + INTERVAL 1230 MINUTE
  FROM seq_0_to_364 d
  JOIN seq_1_to_2 c
 ORDER BY d.seq, c.seq;

-- Sales: sale n is the k-th of day d on register 1 + k % 2, sold by that register's user,
-- paid one to five minutes
-- after it was started. UltimoItem is its number of items; totals and payments follow below.
INSERT INTO PedidoVenda (Codigo, CodEmpresa, Data, Vendedor, Cliente, CaixaID, MovimentoID, Estatus,
                         DataFechamento, UltimoItem, EstoqueBaixado)
SELECT @v0 + x.n, @empresa, x.Data, IF(x.Caixa = 1, @u1, @u2), 0, x.Caixa, @m0 + x.d * 2 + x.Caixa, 'FECHADO',
       x.Data + INTERVAL 60 + x.n % 240 SECOND,
       IF(x.n % 500 = 0, 50, 1 + x.n * 7 % 19), 1
  FROM (SELECT s.seq AS n, (s.seq - 1) DIV @vendas_dia AS d, 1 + (s.seq - 1) % @vendas_dia % 2 AS Caixa,
               @inicio + INTERVAL (s.seq - 1) DIV @vendas_dia DAY + INTERVAL 8 HOUR
                 + INTERVAL ((s.seq - 1) % @vendas_dia) * 157 SECOND AS Data
          FROM seq_1_to_100000 s) x;

-- Items, numbered 1..UltimoItem. One in ten is a box. The unit price is the product's sale price
-- under the packaging's discount, the total factor x quantity x unit price, as the till sends them.
-- The rows come in key order (sales by code, then the sequence), without a sort.
INSERT INTO ItemPedidoVenda (CodEmpresa, CodPedido, CodItem, Produto, CodBarras, Quantidade, QuantTela,
                             ValorUnitario, Desconto, Total)
SELECT @empresa, x.Pedido, x.Item, e.Produto, e.CodigoBarras, e.Fator * x.QuantTela, x.QuantTela,
       ROUND(pr.PrecoVenda * (100 - e.Desconto) / 100, 4), 0,
       ROUND(e.Fator * x.QuantTela * ROUND(pr.PrecoVenda * (100 - e.Desconto) / 100, 4), 4)
  FROM (SELECT p.Codigo AS Pedido, i.seq AS Item,
               CONCAT(IF(CRC32(CONCAT('e', p.Codigo, '.', i.seq)) % 10 = 0, '21', '20'),
                      LPAD(1 + FLOOR(@produtos * POW(CRC32(CONCAT('p', p.Codigo, '.', i.seq)) / 4294967296, 2)),
                           11, '0')) AS Barras,
               IF(CRC32(CONCAT('q', p.Codigo, '.', i.seq)) % 5 = 0, 2, 1) AS QuantTela
          FROM PedidoVenda p
          JOIN seq_1_to_50 i ON i.seq <= p.UltimoItem
         WHERE p.CodEmpresa = @empresa AND p.Codigo > @v0) x
  JOIN ProdutoEmbalagem e ON e.CodEmpresa = @empresa AND e.CodigoBarras = x.Barras
  JOIN Produto pr ON pr.CodEmpresa = e.CodEmpresa AND pr.Codigo = e.Produto;

-- Opening stock, booked the day before the first sale: what the year's sales take out plus 50
-- to 499 units, so that the book stock stays positive.
INSERT INTO Kardex (CodEmpresa, Produto, CodigoBarras, Tipo, Quantidade, Motivo, Usuario, DataHora)
SELECT @empresa, pr.Codigo, pr.CodigoBarras, 'I', COALESCE(v.Vendido, 0) + 50 + pr.Codigo % 450,
       'Estoque inicial', 'carga de teste', @inicio - INTERVAL 1 DAY + INTERVAL 7 HOUR
  FROM Produto pr
  LEFT JOIN (SELECT Produto, SUM(Quantidade) AS Vendido
               FROM ItemPedidoVenda
              WHERE CodEmpresa = @empresa AND CodPedido > @v0
              GROUP BY Produto) v ON v.Produto = pr.Codigo
 WHERE pr.CodEmpresa = @empresa AND pr.Codigo > @p0
 ORDER BY pr.Codigo;

-- Sale totals and payment, by a pseudo-random draw f per sale: 48 % in cash (handed over
-- rounded up to the next ten, the rest given as change), 20 % debit, 20 % credit, 10 % Pix, 2 %
-- mixed (20.00 in cash and the rest by Pix; in cash when the sale is not over 20.00).
UPDATE PedidoVenda p
  JOIN (SELECT CodPedido, SUM(Total) AS Total, SUM(Desconto) AS Desconto,
               CASE WHEN CRC32(CONCAT('f', CodPedido)) % 100 < 48 THEN 'D'
                    WHEN CRC32(CONCAT('f', CodPedido)) % 100 < 68 THEN 'B'
                    WHEN CRC32(CONCAT('f', CodPedido)) % 100 < 88 THEN 'C'
                    WHEN CRC32(CONCAT('f', CodPedido)) % 100 < 98 THEN 'P'
                    WHEN SUM(Total) > 20 THEN 'M'
                    ELSE 'D' END AS f
          FROM ItemPedidoVenda
         WHERE CodEmpresa = @empresa AND CodPedido > @v0
         GROUP BY CodPedido) t ON t.CodPedido = p.Codigo
   SET p.TotalPedido = t.Total,
       p.TotalDesconto = t.Desconto,
       p.Dinheiro = CASE t.f WHEN 'D' THEN CEIL(t.Total / 10) * 10 WHEN 'M' THEN 20 ELSE 0 END,
       p.Troco = IF(t.f = 'D', CEIL(t.Total / 10) * 10 - t.Total, 0),
       p.Debito = IF(t.f = 'B', t.Total, 0),
       p.Credito = IF(t.f = 'C', t.Total, 0),
       p.Pix = CASE t.f WHEN 'P' THEN t.Total WHEN 'M' THEN t.Total - 20 ELSE 0 END
 WHERE p.CodEmpresa = @empresa AND p.Codigo > @v0;

-- The stock write-off of every sale, as sp_BaixaEstoque books it (by sale and item: the items'
-- key order, read through that key without a sort).
INSERT INTO Kardex (CodEmpresa, Produto, CodigoBarras, Tipo, Quantidade, NF, Motivo, Usuario, Pedido, DataHora)
SELECT i.CodEmpresa, i.Produto, i.CodBarras, 'V', -i.Quantidade, i.CodPedido, 'Venda',
       COALESCE(u.Nome, ''), i.CodPedido, p.DataFechamento
  FROM ItemPedidoVenda i
  STRAIGHT_JOIN PedidoVenda p ON p.CodEmpresa = i.CodEmpresa AND p.Codigo = i.CodPedido
  LEFT JOIN Usuario u ON u.CodEmpresa = p.CodEmpresa AND u.Codigo = p.Vendedor
 WHERE i.CodEmpresa = @empresa AND i.CodPedido > @v0
 ORDER BY i.CodEmpresa, i.CodPedido, i.CodItem;

-- Book stock = the sum of the product's ledger rows.
UPDATE Produto pr
  JOIN (SELECT Produto, SUM(Quantidade) AS Estoque
          FROM Kardex
         WHERE CodEmpresa = @empresa AND Produto > @p0
         GROUP BY Produto) k ON k.Produto = pr.Codigo
   SET pr.Quantidade = k.Estoque
 WHERE pr.CodEmpresa = @empresa AND pr.Codigo > @p0;

-- Shift closing: the booked amounts counted exactly, no withdrawals;
-- ValorFinal = (cash + debit + credit + Pix + others) - (withdrawals + change), as the closing
-- screen computes it; Cheque is the booked cheque total, as SP_FechamentoCaixa stores it.
UPDATE MovimentoCaixa m
  JOIN (SELECT MovimentoID, SUM(Dinheiro) AS Dinheiro, SUM(Debito) AS Debito, SUM(Credito) AS Credito,
               SUM(Pix) AS Pix, SUM(Outros) AS Outros, SUM(Cheque) AS Cheque, SUM(Troco) AS Troco
          FROM PedidoVenda
         WHERE CodEmpresa = @empresa AND Codigo > @v0 AND Estatus = 'FECHADO'
         GROUP BY MovimentoID) v ON v.MovimentoID = m.MovimentoID
   SET m.Dinheiro = v.Dinheiro, m.Debito = v.Debito, m.Credito = v.Credito, m.Pix = v.Pix,
       m.Outros = v.Outros, m.Cheque = v.Cheque, m.Troco = v.Troco,
       m.ValorFinal = (v.Dinheiro + v.Debito + v.Credito + v.Pix + v.Outros) - v.Troco
 WHERE m.CodEmpresa = @empresa AND m.MovimentoID > @m0;

-- Fresh statistics for the optimiser on the tables that grew.
ANALYZE TABLE Produto, ProdutoEmbalagem, Kardex, MovimentoCaixa, PedidoVenda, ItemPedidoVenda;

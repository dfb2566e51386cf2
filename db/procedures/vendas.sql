-- Sales and their items, and the two sales reports.
-- A sale is 'ABERTO' while rung up, 'FECHADO' once paid, 'CANCELADO' when cancelled; only open
-- sales take items, are closed or cancelled. Times come from the server's clock, shared by every
-- till (the Data parameters of the till are accepted but not trusted).
-- Writing procedures run in a transaction of their own unless the caller has one open (closing a
-- sale runs inside the program's transaction).
DELIMITER $$

-- Starts an open sale on the register's open shift; refused when the register is closed.
-- The new sale's code is LAST_INSERT_ID() on the calling connection right after the call (an
-- Exec returns no rows): each till gets its own code even when several start sales at once.
-- The code is also kept in the session variable @VendaIniciada (NULL after a refusal), by which
-- SP_ConsultaPedidos puts this connection's sale last.
CREATE OR REPLACE PROCEDURE SP_InserirPedidoVenda(
  pData DATETIME, pVendedor INT, pCliente INT, pTotalDesconto DECIMAL(18,4), pTotalPedido DECIMAL(18,4),
  pCaixa INT, pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vTx TINYINT DEFAULT (@@in_transaction = 0);
  DECLARE vMov INT;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF vTx THEN ROLLBACK; END IF;
    RESIGNAL;
  END;
  SET @VendaIniciada = NULL;
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  IF vTx THEN START TRANSACTION; END IF;
  -- shared locks on the register, then on its open shift (the order closing takes them in)
  CALL sp_TravarCaixaAberto(pCaixa, pCodEmpresa, vMov);
  INSERT INTO PedidoVenda (CodEmpresa, Data, Vendedor, Cliente, CaixaID, MovimentoID, Estatus,
                           TotalDesconto, TotalPedido)
  VALUES (pCodEmpresa, NOW(), COALESCE(pVendedor, 0), COALESCE(pCliente, 0), pCaixa, vMov, 'ABERTO',
          COALESCE(pTotalDesconto, 0), COALESCE(pTotalPedido, 0));
  IF vTx THEN COMMIT; END IF;
  SET @VendaIniciada = LAST_INSERT_ID();
END$$

-- Locks the sale row (FOR UPDATE) and raises unless it is an open sale of the company.
-- Must run inside a transaction.
CREATE OR REPLACE PROCEDURE sp_TravarVendaAberta(pCodigo INT, pCodEmpresa INT)
COMMENT 'interno'
BEGIN
  DECLARE vEstatus VARCHAR(10);
  DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
  SELECT Estatus INTO vEstatus FROM PedidoVenda
   WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo FOR UPDATE;
  IF vEstatus IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Venda não encontrada.';
  ELSEIF vEstatus <> 'ABERTO' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A venda não está em aberto.';
  END IF;
END$$

-- Closes (pays) an open sale with its totals and the amounts per means of payment. Amounts are
-- stored in whole cents (half away from zero); a negative amount, or change larger than the cash
-- handed over (change comes out of the drawer), is refused. The payment
-- is booked on the shift open on the sale's register now, which is the shift whose closing
-- counts it: a sale started before the register was closed and reopened goes to the new shift.
-- Refused while the register is closed (no shift would ever count the payment).
-- The sale's items are written off from stock in the same transaction (sp_BaixaEstoque, which
-- the till calls afterwards, then finds the sale written off and changes nothing): a sale is
-- never paid without its write-off, even when the server or the till stops between the two calls.
CREATE OR REPLACE PROCEDURE SP_AlterarPedidoVenda(
  pData DATETIME, pVendedor INT, pCliente INT, pTotalDesconto DECIMAL(18,4), pTotalPedido DECIMAL(18,4),
  pDebito DECIMAL(18,4), pCredito DECIMAL(18,4), pDinheiro DECIMAL(18,4), pCheque DECIMAL(18,4),
  pOutros DECIMAL(18,4), pPix DECIMAL(18,4), pTroco DECIMAL(18,4), pCodigo INT,
  pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vTx TINYINT DEFAULT (@@in_transaction = 0);
  DECLARE vCaixa INT;
  DECLARE vMov INT;
  DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF vTx THEN ROLLBACK; END IF;
    RESIGNAL;
  END;
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  IF LEAST(COALESCE(pDebito, 0), COALESCE(pCredito, 0), COALESCE(pDinheiro, 0), COALESCE(pCheque, 0),
           COALESCE(pOutros, 0), COALESCE(pPix, 0), COALESCE(pTroco, 0)) < 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Valor de pagamento negativo.';
  END IF;
  IF ROUND(COALESCE(pTroco, 0), 2) > ROUND(COALESCE(pDinheiro, 0), 2) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O troco é maior que o dinheiro recebido.';
  END IF;
  IF vTx THEN START TRANSACTION; END IF;
  -- a sale never changes register; the locks are taken in the order closing takes them
  -- (register, its open shift, then the sale) so that paying and closing cannot deadlock
  SELECT CaixaID INTO vCaixa FROM PedidoVenda WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo;
  IF vCaixa IS NOT NULL THEN
    SELECT CaixaID INTO vCaixa FROM Caixa
     WHERE CodEmpresa = pCodEmpresa AND CaixaID = vCaixa LOCK IN SHARE MODE;
    SELECT MovimentoID INTO vMov FROM MovimentoCaixa
     WHERE CaixaID = vCaixa AND Aberto = 1 FOR UPDATE;
    -- the payment writes its shift: with several servers, only rows written are checked against
    -- the other servers' commits, and closing the shift writes it too
    UPDATE MovimentoCaixa SET Lancamentos = Lancamentos + 1 WHERE MovimentoID = vMov;
  END IF;
  CALL sp_TravarVendaAberta(pCodigo, pCodEmpresa);
  IF vMov IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O caixa está fechado.';
  END IF;
  UPDATE PedidoVenda
     SET Estatus = 'FECHADO',
         DataFechamento = NOW(),
         MovimentoID = vMov,
         Vendedor = IF(COALESCE(pVendedor, 0) > 0, pVendedor, Vendedor),
         Cliente = COALESCE(pCliente, 0),
         TotalDesconto = COALESCE(pTotalDesconto, 0),
         TotalPedido = ROUND(COALESCE(pTotalPedido, 0), 2),
         Debito = ROUND(COALESCE(pDebito, 0), 2),
         Credito = ROUND(COALESCE(pCredito, 0), 2),
         Dinheiro = ROUND(COALESCE(pDinheiro, 0), 2),
         Cheque = ROUND(COALESCE(pCheque, 0), 2),
         Outros = ROUND(COALESCE(pOutros, 0), 2),
         Pix = ROUND(COALESCE(pPix, 0), 2),
         Troco = ROUND(COALESCE(pTroco, 0), 2)
   WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo;
  CALL sp_BaixaEstoque(pCodigo, pCodEmpresa, pCodCnpj);
  IF vTx THEN COMMIT; END IF;
END$$

-- Raises unless pGerente is an active manager of the company and a reason is given: what a
-- manager consents to at the till is recorded with both.
CREATE OR REPLACE PROCEDURE sp_ValidarAutorizacao(pGerente INT, pMotivo VARCHAR(255), pCodEmpresa INT)
COMMENT 'interno'
BEGIN
  IF NOT EXISTS (SELECT 1 FROM Usuario WHERE CodEmpresa = pCodEmpresa AND Codigo = pGerente
                                         AND Gerente = 1 AND Ativo = 1) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Autorização de gerente inválida.';
  END IF;
  IF TRIM(COALESCE(pMotivo, '')) = '' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe o motivo.';
  END IF;
END$$

-- Cancels an open sale with a manager's consent (pGerente, a manager's user code). The sale and
-- its items are kept, marked cancelled; the sale keeps the total of its items, who operated the
-- till (pVendedor, else the sale's seller), the manager, the reason and the time, for the
-- cancelled-sales report. A paid sale cannot be cancelled here (its stock has been written off).
CREATE OR REPLACE PROCEDURE SP_DeletarPedidoVenda(
  pCodigo INT, pCodEmpresa INT, pCodCnpj VARCHAR(18), pVendedor INT, pMotivo VARCHAR(255), pGerente INT)
BEGIN
  DECLARE vTx TINYINT DEFAULT (@@in_transaction = 0);
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF vTx THEN ROLLBACK; END IF;
    RESIGNAL;
  END;
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  CALL sp_ValidarAutorizacao(pGerente, pMotivo, pCodEmpresa);
  IF vTx THEN START TRANSACTION; END IF;
  CALL sp_TravarVendaAberta(pCodigo, pCodEmpresa);
  UPDATE PedidoVenda
     SET Estatus = 'CANCELADO',
         TotalPedido = (SELECT COALESCE(SUM(i.Total), 0) FROM ItemPedidoVenda i
                         WHERE i.CodEmpresa = pCodEmpresa AND i.CodPedido = pCodigo),
         DataCancelamento = NOW(),
         OperadorCancelamento = IF(COALESCE(pVendedor, 0) > 0, pVendedor, Vendedor),
         GerenteCancelamento = pGerente,
         MotivoCancelamento = pMotivo
   WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo;
  IF vTx THEN COMMIT; END IF;
END$$

-- Adds an item to an open sale; its total is stored in whole cents (half away from zero), as the
-- till rounds it. The barcode is stored without blanks around it, as SP_ConsultaProdutoVenda
-- resolved it, so that the item's packaging is found again. Items are numbered 1, 2, 3... within the sale under the lock of
-- the sale row, so concurrent inserts never share or skip a number. A deleted item's number is
-- not handed out again (the counter only grows), and the remaining items keep their numbers.
CREATE OR REPLACE PROCEDURE SP_InserirItemPedidoVenda(
  pCodigoPedido INT, pProduto INT, pQuantidade INT, pQuantTela INT, pValorUnitario DECIMAL(18,4),
  pDesconto DECIMAL(18,4), pTotal DECIMAL(18,4), pCodEmpresa INT, pCodCnpj VARCHAR(18),
  pCodBarras VARCHAR(50))
BEGIN
  DECLARE vTx TINYINT DEFAULT (@@in_transaction = 0);
  DECLARE vN INT;
  DECLARE vItem INT;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF vTx THEN ROLLBACK; END IF;
    RESIGNAL;
  END;
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  IF pQuantidade IS NULL OR pQuantidade <= 0 OR pQuantTela IS NULL OR pQuantTela <= 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Quantidade inválida.';
  END IF;
  IF vTx THEN START TRANSACTION; END IF;
  CALL sp_TravarVendaAberta(pCodigoPedido, pCodEmpresa);
  SELECT COUNT(*) INTO vN FROM Produto WHERE CodEmpresa = pCodEmpresa AND Codigo = pProduto;
  IF vN = 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Produto não encontrado.';
  END IF;
  SELECT UltimoItem + 1 INTO vItem FROM PedidoVenda
   WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigoPedido;
  INSERT INTO ItemPedidoVenda (CodEmpresa, CodPedido, CodItem, Produto, CodBarras, Quantidade, QuantTela,
                               ValorUnitario, Desconto, Total)
  VALUES (pCodEmpresa, pCodigoPedido, vItem, pProduto, TRIM(COALESCE(pCodBarras, '')), pQuantidade, pQuantTela,
          COALESCE(pValorUnitario, 0), COALESCE(pDesconto, 0), ROUND(COALESCE(pTotal, 0), 2));
  UPDATE PedidoVenda SET UltimoItem = vItem WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigoPedido;
  IF vTx THEN COMMIT; END IF;
END$$

-- Removes an item from an open sale with a manager's consent (pGerente, a manager's user code);
-- the other items keep their numbers. The item is kept in ItemPedidoVendaExcluido with who
-- operated the till (the sale's seller), the manager, the reason and the time.
CREATE OR REPLACE PROCEDURE SP_DeletarItemPedidoVenda(
  pCodPedido INT, pCodItem INT, pCodEmpresa INT, pCodCnpj VARCHAR(18), pGerente INT, pMotivo VARCHAR(255))
BEGIN
  DECLARE vTx TINYINT DEFAULT (@@in_transaction = 0);
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF vTx THEN ROLLBACK; END IF;
    RESIGNAL;
  END;
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  CALL sp_ValidarAutorizacao(pGerente, pMotivo, pCodEmpresa);
  IF vTx THEN START TRANSACTION; END IF;
  CALL sp_TravarVendaAberta(pCodPedido, pCodEmpresa);
  INSERT INTO ItemPedidoVendaExcluido (CodEmpresa, CodPedido, CodItem, Produto, CodBarras, Quantidade,
                                       QuantTela, ValorUnitario, Desconto, Total, Operador, Gerente,
                                       Motivo, DataHora)
  SELECT i.CodEmpresa, i.CodPedido, i.CodItem, i.Produto, i.CodBarras, i.Quantidade, i.QuantTela,
         i.ValorUnitario, i.Desconto, i.Total, p.Vendedor, pGerente, pMotivo, NOW()
    FROM ItemPedidoVenda i
    JOIN PedidoVenda p ON p.CodEmpresa = i.CodEmpresa AND p.Codigo = i.CodPedido
   WHERE i.CodEmpresa = pCodEmpresa AND i.CodPedido = pCodPedido AND i.CodItem = pCodItem;
  IF ROW_COUNT() = 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Item não encontrado.';
  END IF;
  DELETE FROM ItemPedidoVenda
   WHERE CodEmpresa = pCodEmpresa AND CodPedido = pCodPedido AND CodItem = pCodItem;
  IF vTx THEN COMMIT; END IF;
END$$

-- The company's open sales (being rung up), oldest first, except that the sale this connection
-- started last (@VendaIniciada, set by SP_InserirPedidoVenda) comes last while it is open: the
-- till takes the last row as its new sale, and another till starting a sale at the same moment
-- must not take its place. "VendaPropria" is 1 on that row only: after a refused start, or on a
-- connection that started no sale (a reconnection loses the session), no row carries it and the
-- till knows the last row is not its own.
CREATE OR REPLACE PROCEDURE SP_ConsultaPedidos(pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCodCnpj);
  DECLARE vPropria BIGINT DEFAULT @VendaIniciada;
  SELECT p.Codigo, p.Data, p.Vendedor, p.Cliente, p.CaixaID AS Caixa,
         p.TotalDesconto, p.TotalPedido, p.Estatus,
         CAST(COALESCE(p.Codigo = vPropria, 0) AS SIGNED) AS VendaPropria
    FROM PedidoVenda p
   WHERE vOk = 1 AND p.CodEmpresa = pCodEmpresa AND p.Estatus = 'ABERTO'
   ORDER BY COALESCE(p.Codigo = vPropria, 0), p.Codigo;
END$$

-- The items of a sale in the order they were rung up. "Codigo" is the barcode that was read,
-- "Produto" the description; "Unidade" is the packaging of that barcode, or the product's unit.
CREATE OR REPLACE PROCEDURE SP_ConsultarItemPedidoVenda(pCodigo INT, pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCodCnpj);
  SELECT i.CodBarras AS Codigo, i.CodItem, pr.Descricao AS Produto, i.QuantTela,
         COALESCE(e.Embalagem, pr.unidade) AS Unidade, i.Desconto, i.ValorUnitario, i.Total,
         i.Produto AS CodProduto, i.Quantidade, i.CodPedido
    FROM ItemPedidoVenda i
    JOIN Produto pr ON pr.CodEmpresa = i.CodEmpresa AND pr.Codigo = i.Produto
    LEFT JOIN ProdutoEmbalagem e ON e.CodEmpresa = i.CodEmpresa AND e.CodigoBarras = i.CodBarras
   WHERE vOk = 1 AND i.CodEmpresa = pCodEmpresa AND i.CodPedido = pCodigo
   ORDER BY i.CodItem;
END$$

-- The item columns without rows: loading it empties the till's item grid.
CREATE OR REPLACE PROCEDURE SP_LimparItem(pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  SELECT i.CodBarras AS Codigo, i.CodItem, pr.Descricao AS Produto, i.QuantTela,
         pr.unidade AS Unidade, i.Desconto, i.ValorUnitario, i.Total,
         i.Produto AS CodProduto, i.Quantidade, i.CodPedido
    FROM ItemPedidoVenda i
    JOIN Produto pr ON pr.CodEmpresa = i.CodEmpresa AND pr.Codigo = i.Produto
   WHERE 1 = 0;
END$$

-- One row per item of the paid sales whose payment falls in the period, for one register
-- (pCaixa 0: every register), by sale and item. "Pagamento" names the means of payment, or
-- "Misto" when several were used; "Data" is when the sale was paid.
CREATE OR REPLACE PROCEDURE SP_RelatorioVendas(
  pDtaini DATETIME, pDtafim DATETIME, pCodEmpresa INT, pCodCnpj VARCHAR(18), pCaixa INT)
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCodCnpj);
  SELECT p.Codigo AS Pedido, i.CodItem, i.CodBarras, COALESCE(u.Nome, '') AS Operador,
         CASE
           WHEN (p.Dinheiro > 0) + (p.Debito > 0) + (p.Credito > 0) + (p.Pix > 0)
                + (p.Cheque > 0) + (p.Outros > 0) > 1 THEN 'Misto'
           WHEN p.Dinheiro > 0 THEN 'Dinheiro'
           WHEN p.Debito > 0 THEN 'Debito'
           WHEN p.Credito > 0 THEN 'Credito'
           WHEN p.Pix > 0 THEN 'Pix'
           WHEN p.Cheque > 0 THEN 'Cheque'
           WHEN p.Outros > 0 THEN 'Outros'
           ELSE ''
         END AS Pagamento,
         p.CaixaID AS Caixa, c.NomeCaixa, pr.Descricao AS Produto,
         i.Quantidade, i.QuantTela, i.Desconto, i.ValorUnitario, i.Total, p.TotalPedido,
         p.DataFechamento AS Data
    FROM PedidoVenda p
    JOIN ItemPedidoVenda i ON i.CodEmpresa = p.CodEmpresa AND i.CodPedido = p.Codigo
    JOIN Produto pr ON pr.CodEmpresa = i.CodEmpresa AND pr.Codigo = i.Produto
    JOIN Caixa c ON c.CodEmpresa = p.CodEmpresa AND c.CaixaID = p.CaixaID
    LEFT JOIN Usuario u ON u.CodEmpresa = p.CodEmpresa AND u.Codigo = p.Vendedor
   WHERE vOk = 1 AND p.CodEmpresa = pCodEmpresa AND p.Estatus = 'FECHADO'
     AND p.DataFechamento BETWEEN pDtaini AND pDtafim
     AND (COALESCE(pCaixa, 0) = 0 OR p.CaixaID = pCaixa)
   ORDER BY p.DataFechamento, p.Codigo, i.CodItem;
END$$

-- Every consent given at the till in the period, in order of time (a sale's deleted items before
-- its cancellation): the sales cancelled (Item 0,
-- Tipo 'VENDA', Valor the sale's total) and the items deleted from sales (Tipo 'ITEM', with the
-- item's number, product, quantity as rung up and total); Descricao says which in words for the
-- report. Operador is who operated the till,
-- Gerente the manager who consented.
CREATE OR REPLACE PROCEDURE SP_RelCancelados(
  pCodEmpresa INT, pCodCnpj VARCHAR(18), pDtaini DATETIME, pDtafim DATETIME)
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCodCnpj);
  SELECT * FROM (
    SELECT p.Codigo AS Controle, 0 AS Item, 'VENDA' AS Tipo, p.DataCancelamento AS Data,
           COALESCE(u.Nome, '') AS Operador, COALESCE(g.Nome, '') AS Gerente,
           p.CaixaID AS Caixa, c.NomeCaixa, COALESCE(p.MotivoCancelamento, '') AS MotivoCancelamento,
           p.Data AS DataVenda, '' AS Produto, 0 AS Quantidade, p.TotalPedido AS Valor,
           'Venda cancelada' AS Descricao
      FROM PedidoVenda p
      JOIN Caixa c ON c.CodEmpresa = p.CodEmpresa AND c.CaixaID = p.CaixaID
      LEFT JOIN Usuario u ON u.CodEmpresa = p.CodEmpresa AND u.Codigo = p.OperadorCancelamento
      LEFT JOIN Usuario g ON g.CodEmpresa = p.CodEmpresa AND g.Codigo = p.GerenteCancelamento
     WHERE vOk = 1 AND p.CodEmpresa = pCodEmpresa
       AND p.DataCancelamento BETWEEN pDtaini AND pDtafim
    UNION ALL
    SELECT e.CodPedido, e.CodItem, 'ITEM', e.DataHora,
           COALESCE(u.Nome, ''), COALESCE(g.Nome, ''),
           p.CaixaID, c.NomeCaixa, e.Motivo,
           p.Data, COALESCE(pr.Descricao, ''), e.QuantTela, e.Total,
           CONCAT(e.QuantTela, ' x ', COALESCE(pr.Descricao, ''))
      FROM ItemPedidoVendaExcluido e
      JOIN PedidoVenda p ON p.CodEmpresa = e.CodEmpresa AND p.Codigo = e.CodPedido
      JOIN Caixa c ON c.CodEmpresa = p.CodEmpresa AND c.CaixaID = p.CaixaID
      LEFT JOIN Produto pr ON pr.CodEmpresa = e.CodEmpresa AND pr.Codigo = e.Produto
      LEFT JOIN Usuario u ON u.CodEmpresa = e.CodEmpresa AND u.Codigo = e.Operador
      LEFT JOIN Usuario g ON g.CodEmpresa = e.CodEmpresa AND g.Codigo = e.Gerente
     WHERE vOk = 1 AND e.CodEmpresa = pCodEmpresa
       AND e.DataHora BETWEEN pDtaini AND pDtafim
  ) r
  ORDER BY r.Data, r.Controle, r.Tipo = 'VENDA', r.Item;
END$$
DELIMITER ;

DELIMITER $$
-- ---------------------------------------------------------------------------------------------
-- Stock: movements booked in the ledger (Kardex), the write-off of sales, the stock list, the
-- physical count and the ABC curve of sales.
--
-- Every change of a product's book stock (Produto.Quantidade) is made together with its ledger
-- row in one transaction; a procedure opens its own transaction only when the caller has none.
-- ---------------------------------------------------------------------------------------------

-- Books one movement of the item named by barcode pCodPro: pQuantidade units (already multiplied
-- by the packaging factor), 'E' (entry) and 'DV' (return of a sale) add to the stock, 'DC'
-- (return to the supplier) removes. pEmb is the product code the screen resolved for the
-- barcode; when given it must match, so a stale screen can never book onto another product.
CREATE OR REPLACE PROCEDURE Sp_MovimentoKardex(pCodPro VARCHAR(255), pQuantidade INT, pNF INT,
  pTipo VARCHAR(10), pMotivo VARCHAR(100), pUsuario VARCHAR(100), pCodEmpresa INT,
  pCodCnpj VARCHAR(18), pEmb INT)
BEGIN
  DECLARE vTx TINYINT DEFAULT (@@in_transaction = 0);
  DECLARE vProduto INT DEFAULT NULL;
  DECLARE vFator INT;
  DECLARE vDesconto DECIMAL(18,4);
  DECLARE vEmbalagem VARCHAR(10);
  DECLARE vMovimento INT;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN IF vTx THEN ROLLBACK; END IF; RESIGNAL; END;

  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  IF pTipo IS NULL OR pTipo NOT IN ('E', 'DV', 'DC') THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Tipo de movimento inválido.';
  END IF;
  IF IFNULL(pQuantidade, 0) <= 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe a quantidade do movimento.';
  END IF;
  CALL sp_ResolverCodBarras(pCodEmpresa, TRIM(pCodPro), vProduto, vFator, vDesconto, vEmbalagem);
  IF vProduto IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Produto não cadastrado.';
  END IF;
  IF IFNULL(pEmb, 0) <> 0 AND pEmb <> vProduto THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O código de barras não corresponde ao produto informado.';
  END IF;
  SET vMovimento = IF(pTipo = 'DC', -pQuantidade, pQuantidade);

  -- the product's row first, then the ledger (see sp_BaixaEstoque on the lock order)
  IF vTx THEN START TRANSACTION; END IF;
  UPDATE Produto SET Quantidade = Quantidade + vMovimento
   WHERE CodEmpresa = pCodEmpresa AND Codigo = vProduto;
  INSERT INTO Kardex (CodEmpresa, Produto, CodigoBarras, Tipo, Quantidade, NF, Motivo, Usuario)
  VALUES (pCodEmpresa, vProduto, TRIM(pCodPro), pTipo, vMovimento, IFNULL(pNF, 0),
          IFNULL(pMotivo, ''), IFNULL(pUsuario, ''));
  IF vTx THEN COMMIT; END IF;
END$$

-- Writes a closed sale off from stock: one ledger row 'V' per item for its Quantidade (stock
-- units) and the products' stock reduced accordingly. The sale is marked as written off in the
-- same transaction, under a lock of its row, so a second call changes nothing. Stock may go
-- below zero (goods were sold that the books did not know of).
-- Lock order: the sale, then its products' rows in ascending code, and only then the ledger
-- rows (whose foreign key would otherwise take shared locks on the products first): two tills
-- writing off sales of the same products at the same moment wait for each other instead of
-- deadlocking, which would leave a paid sale in stock for good.
-- The items are read with plain reads (the sale's lock keeps them as they are), one ledger row
-- at a time: a locking read of the sale's items (INSERT ... SELECT) would also lock the gap
-- before its first item, where the sale before it in code takes its next item, so that another
-- till ringing up would wait, and a cluster node applying that item would abort this payment.
CREATE OR REPLACE PROCEDURE sp_BaixaEstoque(pCodigo INT, pCodEmpresa INT, pCodCnpj VARCHAR(18))
corpo: BEGIN
  DECLARE vTx TINYINT DEFAULT (@@in_transaction = 0);
  DECLARE vEstatus VARCHAR(10) DEFAULT NULL;
  DECLARE vBaixado TINYINT;
  DECLARE vVendedor INT;
  DECLARE vUsuario VARCHAR(100) DEFAULT NULL;
  DECLARE vProduto INT;
  DECLARE vVendido INT;
  DECLARE vBarras VARCHAR(50);
  DECLARE vFim TINYINT DEFAULT 0;
  DECLARE cProdutos CURSOR FOR
    SELECT Produto, SUM(Quantidade)
      FROM ItemPedidoVenda
     WHERE CodEmpresa = pCodEmpresa AND CodPedido = pCodigo
     GROUP BY Produto
     ORDER BY Produto;
  DECLARE cItens CURSOR FOR
    SELECT Produto, CodBarras, Quantidade
      FROM ItemPedidoVenda
     WHERE CodEmpresa = pCodEmpresa AND CodPedido = pCodigo
     ORDER BY CodItem;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET vFim = 1;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN IF vTx THEN ROLLBACK; END IF; RESIGNAL; END;

  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  IF vTx THEN START TRANSACTION; END IF;
  SELECT Estatus, EstoqueBaixado, Vendedor
    INTO vEstatus, vBaixado, vVendedor
    FROM PedidoVenda
   WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo
     FOR UPDATE;
  IF vEstatus IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Venda não encontrada.';
  END IF;
  IF vBaixado = 1 THEN
    IF vTx THEN COMMIT; END IF;
    LEAVE corpo;
  END IF;
  IF vEstatus <> 'FECHADO' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Somente uma venda fechada pode ser baixada do estoque.';
  END IF;
  SELECT Nome INTO vUsuario FROM Usuario WHERE CodEmpresa = pCodEmpresa AND Codigo = vVendedor;

  SET vFim = 0;
  OPEN cProdutos;
  produtos: LOOP
    FETCH cProdutos INTO vProduto, vVendido;
    IF vFim THEN
      LEAVE produtos;
    END IF;
    UPDATE Produto SET Quantidade = Quantidade - vVendido
     WHERE CodEmpresa = pCodEmpresa AND Codigo = vProduto;
  END LOOP;
  CLOSE cProdutos;
  SET vFim = 0;
  OPEN cItens;
  itens: LOOP
    FETCH cItens INTO vProduto, vBarras, vVendido;
    IF vFim THEN
      LEAVE itens;
    END IF;
    INSERT INTO Kardex (CodEmpresa, Produto, CodigoBarras, Tipo, Quantidade, NF, Motivo, Usuario, Pedido)
    VALUES (pCodEmpresa, vProduto, vBarras, 'V', -vVendido, pCodigo, 'Venda', IFNULL(vUsuario, ''), pCodigo);
  END LOOP;
  CLOSE cItens;
  UPDATE PedidoVenda SET EstoqueBaixado = 1 WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo;
  IF vTx THEN COMMIT; END IF;
END$$

-- The stock list of the active products, by description: book stock, units counted so far,
-- counted minus book stock (an item not yet counted is short of its whole stock), the unit value (final cost,
-- or cost price while there is none) and the stock value. Never NULL.
CREATE OR REPLACE PROCEDURE SP_EstoqueAtual(pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCodCnpj);
  SELECT p.Codigo, p.Descricao, p.Quantidade AS EstoqueAtual,
         CAST(IFNULL(c.Contado, 0) AS SIGNED) AS Contagem,
         CAST(IFNULL(c.Contado, 0) - p.Quantidade AS SIGNED) AS Diferenca,
         IF(p.CustoFinal > 0, p.CustoFinal, p.Custo) AS ValorUnit,
         CAST(p.Quantidade * IF(p.CustoFinal > 0, p.CustoFinal, p.Custo) AS DECIMAL(18,4)) AS SaldoEstoque,
         p.PrecoVenda, p.unidade
    FROM Produto p
    LEFT JOIN (SELECT Produto, SUM(Quantidade) AS Contado
                 FROM ContagemEstoque
                WHERE CodEmpresa = pCodEmpresa
                GROUP BY Produto) c ON c.Produto = p.Codigo
   WHERE vOk = 1 AND p.CodEmpresa = pCodEmpresa AND p.Situacao = 'A'
   ORDER BY p.Descricao, p.Codigo;
END$$

-- The count look-up of a barcode: the stock row's key (the product code, "Codigo") and the units
-- one reading adds (the packaging factor, "Quantidade"). No row for an unknown barcode or an
-- inactive product.
CREATE OR REPLACE PROCEDURE SP_PesquisaProdutoContagem(pCodBarras VARCHAR(255), pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vProduto INT DEFAULT NULL;
  DECLARE vFator INT;
  DECLARE vDesconto DECIMAL(18,4);
  DECLARE vEmbalagem VARCHAR(10);
  IF fn_EmpresaValida(pCodEmpresa, pCodCnpj) THEN
    CALL sp_ResolverCodBarras(pCodEmpresa, TRIM(pCodBarras), vProduto, vFator, vDesconto, vEmbalagem);
  END IF;
  SELECT p.Codigo, vFator AS Quantidade, p.Descricao, vEmbalagem AS Embalagem
    FROM Produto p
   WHERE p.CodEmpresa = pCodEmpresa AND p.Codigo = vProduto;
END$$

-- Records one count reading: pContagem units added to the count of the product named by the
-- barcode. pCodEmb is the stock row (product) the screen located; when given it must be the
-- barcode's product. pDiferenca (what the screen computed) is kept with the reading; the stock
-- list computes the difference itself from the stored count.
CREATE OR REPLACE PROCEDURE SP_InserirContagem(pContagem INT, pDiferenca INT, pCodBarras VARCHAR(255),
  pCodEmpresa INT, pCodCnpj VARCHAR(18), pCodEmb INT)
BEGIN
  DECLARE vProduto INT DEFAULT NULL;
  DECLARE vFator INT;
  DECLARE vDesconto DECIMAL(18,4);
  DECLARE vEmbalagem VARCHAR(10);
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  IF IFNULL(pContagem, 0) <= 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Quantidade da contagem inválida.';
  END IF;
  CALL sp_ResolverCodBarras(pCodEmpresa, TRIM(pCodBarras), vProduto, vFator, vDesconto, vEmbalagem);
  IF vProduto IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Produto não encontrado.';
  END IF;
  IF IFNULL(pCodEmb, 0) <> 0 AND pCodEmb <> vProduto THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O código de barras não corresponde ao item da contagem.';
  END IF;
  INSERT INTO ContagemEstoque (CodEmpresa, Produto, CodigoBarras, Quantidade, Diferenca)
  VALUES (pCodEmpresa, vProduto, TRIM(pCodBarras), pContagem, IFNULL(pDiferenca, 0));
END$$

-- Clears the company's stock count (all readings).
CREATE OR REPLACE PROCEDURE Sp_LimparContagem(pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  DELETE FROM ContagemEstoque WHERE CodEmpresa = pCodEmpresa;
END$$

-- ABC curve of the units sold in closed sales paid within the period, most sold first. For each
-- product: units sold, the running sum in that order, the total and the running percentage.
-- Class A while the running sum is within 80 % of the total, B within 95 %, C beyond (compared
-- on the integer sums, so a product ending exactly on 80 % is A). The most sold product is always
-- A, also when it alone passes 80 % of the units. CodigoBarras is the product's own barcode or
-- that of its smallest packaging, in the 20 characters the report's field holds.
CREATE OR REPLACE PROCEDURE Sp_RelCurvaABC(pCodEmpresa INT, pCodCnpj VARCHAR(18), pDtaini DATETIME, pDtafim DATETIME)
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCodCnpj);
  WITH vendas AS (
         SELECT i.Produto, SUM(i.Quantidade) AS Total
           FROM PedidoVenda pv
           JOIN ItemPedidoVenda i ON i.CodEmpresa = pv.CodEmpresa AND i.CodPedido = pv.Codigo
          WHERE vOk = 1 AND pv.CodEmpresa = pCodEmpresa AND pv.Estatus = 'FECHADO'
            AND pv.DataFechamento BETWEEN pDtaini AND pDtafim
          GROUP BY i.Produto
         HAVING SUM(i.Quantidade) > 0),
       curva AS (
         SELECT p.Codigo, p.Descricao, v.Total,
                IFNULL(p.CodigoBarras,
                       (SELECT e.CodigoBarras FROM ProdutoEmbalagem e
                         WHERE e.CodEmpresa = p.CodEmpresa AND e.Produto = p.Codigo
                         ORDER BY e.Fator, e.id_embalagem LIMIT 1)) AS CodigoBarras,
                SUM(v.Total) OVER (ORDER BY v.Total DESC, p.Descricao, p.Codigo
                                   ROWS UNBOUNDED PRECEDING) AS Acumulado,
                SUM(v.Total) OVER () AS Soma,
                ROW_NUMBER() OVER (ORDER BY v.Total DESC, p.Descricao, p.Codigo) AS Ordem
           FROM vendas v
           JOIN Produto p ON p.CodEmpresa = pCodEmpresa AND p.Codigo = v.Produto)
  SELECT LEFT(IFNULL(CodigoBarras, ''), 20) AS CodigoBarras, Descricao,
         CAST(Total AS DOUBLE) AS TotalQuantidade,
         CAST(Acumulado AS DOUBLE) AS QuantidadeAcumulada,
         CAST(Soma AS DOUBLE) AS SomaQuantidade,
         CAST(Acumulado * 100 / Soma AS DOUBLE) AS PercentualAcumulado,
         CASE WHEN Ordem = 1 OR Acumulado * 100 <= Soma * 80 THEN 'A'
              WHEN Acumulado * 100 <= Soma * 95 THEN 'B'
              ELSE 'C' END AS Classe,
         Codigo
    FROM curva
   ORDER BY Ordem;
END$$
DELIMITER ;

-- Registers: records, opening and closing of shifts, booked totals, withdrawals.
-- A register is open while it has a shift (MovimentoCaixa) without DataFechamento. The program
-- reads an opening amount of 0 as a closed register (no sales screen, no closing), so the lists
-- of open registers leave such a shift out. Times are
-- taken from the server's clock, shared by every till, so that report periods are consistent;
-- the Data parameters of the till are accepted but not trusted.
-- Writing procedures run in a transaction of their own unless the caller has one open.
DELIMITER $$

-- Locks the register row (FOR UPDATE) and raises unless it is an active register of the company.
-- The register row serialises opening, closing and deleting of the same register.
-- Must run inside a transaction.
CREATE OR REPLACE PROCEDURE sp_TravarCaixa(pCaixa INT, pCodEmpresa INT)
COMMENT 'interno'
BEGIN
  DECLARE vN INT;
  SELECT COUNT(*) INTO vN FROM Caixa
   WHERE CodEmpresa = pCodEmpresa AND CaixaID = pCaixa AND Ativo = 1 FOR UPDATE;
  IF vN = 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Caixa não encontrado.';
  END IF;
END$$

-- Takes shared locks on the register, then on its open shift (the order closing takes them in),
-- which keep the shift from being closed under the caller, and returns the shift's MovimentoID.
-- Raises unless it is an active register of the company, and when the register is closed.
-- Used by what books onto the open shift (a sale started, a withdrawal). Must run inside a
-- transaction.
CREATE OR REPLACE PROCEDURE sp_TravarCaixaAberto(pCaixa INT, pCodEmpresa INT, OUT oMovimentoID INT)
COMMENT 'interno'
BEGIN
  DECLARE vN INT;
  DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
  SET oMovimentoID = NULL;
  SELECT COUNT(*) INTO vN FROM Caixa
   WHERE CodEmpresa = pCodEmpresa AND CaixaID = pCaixa AND Ativo = 1 LOCK IN SHARE MODE;
  IF vN = 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Caixa não encontrado.';
  END IF;
  SELECT MovimentoID INTO oMovimentoID FROM MovimentoCaixa
   WHERE CaixaID = pCaixa AND Aberto = 1 LOCK IN SHARE MODE;
  IF oMovimentoID IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O caixa está fechado.';
  END IF;
END$$

CREATE OR REPLACE PROCEDURE SP_InserirCaixa(
  pNome VARCHAR(100), pLocal VARCHAR(100), pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  IF pNome IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe o nome do caixa.';
  END IF;
  INSERT INTO Caixa (CodEmpresa, NomeCaixa, Localizacao)
  VALUES (pCodEmpresa, pNome, COALESCE(pLocal, ''));
END$$

CREATE OR REPLACE PROCEDURE SP_AlterarCaixa(
  pNome VARCHAR(100), pLocal VARCHAR(100), pCodigo INT, pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  IF pNome IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe o nome do caixa.';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM Caixa WHERE CodEmpresa = pCodEmpresa AND CaixaID = pCodigo AND Ativo = 1) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Caixa não encontrado.';
  END IF;
  UPDATE Caixa SET NomeCaixa = pNome, Localizacao = COALESCE(pLocal, '')
   WHERE CodEmpresa = pCodEmpresa AND CaixaID = pCodigo;
END$$

-- Registers are deactivated, not deleted: their shifts and sales keep naming them.
-- An open register cannot be deleted.
CREATE OR REPLACE PROCEDURE SP_DeletarCaixa(pCodigo INT, pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vTx TINYINT DEFAULT (@@in_transaction = 0);
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF vTx THEN ROLLBACK; END IF;
    RESIGNAL;
  END;
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  IF vTx THEN START TRANSACTION; END IF;
  CALL sp_TravarCaixa(pCodigo, pCodEmpresa);
  IF EXISTS (SELECT 1 FROM MovimentoCaixa WHERE CaixaID = pCodigo AND Aberto = 1) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O caixa está aberto e não pode ser excluído.';
  END IF;
  UPDATE Caixa SET Ativo = 0 WHERE CodEmpresa = pCodEmpresa AND CaixaID = pCodigo;
  IF vTx THEN COMMIT; END IF;
END$$

-- Register pick list: pFechamento <> 0 lists the open registers (those that can be closed),
-- 0 lists every register of the company. Sorted by name, so that the screens' search for the
-- first name beginning with a text finds a register typed in full before longer names that
-- begin with it ("CAIXA 1" before "CAIXA 10").
CREATE OR REPLACE PROCEDURE Sp_ConsultarCaixa(pCodEmpresa INT, pCodCnpj VARCHAR(18), pFechamento INT)
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCodCnpj);
  DECLARE vSoAbertos TINYINT DEFAULT (COALESCE(pFechamento, 0) <> 0);
  SELECT c.CaixaID, c.NomeCaixa, c.Localizacao
    FROM Caixa c
   WHERE vOk = 1 AND c.CodEmpresa = pCodEmpresa AND c.Ativo = 1
     AND (vSoAbertos = 0 OR EXISTS (SELECT 1 FROM MovimentoCaixa m
                                     WHERE m.CaixaID = c.CaixaID AND m.Aberto = 1 AND m.ValorInicial <> 0))
   ORDER BY c.NomeCaixa, c.CaixaID;
END$$

-- Every register of the company with its state, sorted by name as above.
CREATE OR REPLACE PROCEDURE SP_ConsultaCaixaCompleto(pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCodCnpj);
  SELECT c.CaixaID, c.NomeCaixa, c.Localizacao,
         IF(m.MovimentoID IS NULL, 'FECHADO', 'ABERTO') AS Situacao
    FROM Caixa c
    LEFT JOIN MovimentoCaixa m ON m.CaixaID = c.CaixaID AND m.Aberto = 1 AND m.ValorInicial <> 0
   WHERE vOk = 1 AND c.CodEmpresa = pCodEmpresa AND c.Ativo = 1
   ORDER BY c.NomeCaixa, c.CaixaID;
END$$

-- The open registers of the company, one row each (a shift opened with 0 does not count).
CREATE OR REPLACE PROCEDURE SP_EstatusCaixa(pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCodCnpj);
  SELECT c.CaixaID, c.NomeCaixa, m.MovimentoID, m.DataHoraMovimento AS DataAbertura, m.ValorInicial
    FROM Caixa c
    JOIN MovimentoCaixa m ON m.CaixaID = c.CaixaID AND m.Aberto = 1 AND m.ValorInicial <> 0
   WHERE vOk = 1 AND c.CodEmpresa = pCodEmpresa AND c.Ativo = 1
   ORDER BY c.CaixaID;
END$$

-- Opens a shift with its opening amount and operator (staff code). Opening an open register is
-- refused, except when its shift was opened with 0: the program reads an opening amount of 0 as
-- a closed register (no sales, no closing), so such a shift is opened again in place.
CREATE OR REPLACE PROCEDURE SP_AbrirCaixa(
  pCodigo INT, pCodFunc INT, pValorInicial DOUBLE, pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vTx TINYINT DEFAULT (@@in_transaction = 0);
  DECLARE vMov INT;
  DECLARE vValor DECIMAL(18,4);
  DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF vTx THEN ROLLBACK; END IF;
    RESIGNAL;
  END;
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  IF pValorInicial IS NULL OR pValorInicial < 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Valor inicial inválido.';
  END IF;
  IF vTx THEN START TRANSACTION; END IF;
  -- the register row serialises opening and closing of the same register
  CALL sp_TravarCaixa(pCodigo, pCodEmpresa);
  SELECT MovimentoID, ValorInicial INTO vMov, vValor
    FROM MovimentoCaixa WHERE CaixaID = pCodigo AND Aberto = 1 FOR UPDATE;
  IF vMov IS NULL THEN
    INSERT INTO MovimentoCaixa (CodEmpresa, CaixaID, CodFunc, DataHoraMovimento, ValorInicial)
    VALUES (pCodEmpresa, pCodigo, COALESCE(pCodFunc, 0), NOW(), pValorInicial);
  ELSEIF vValor = 0 THEN
    UPDATE MovimentoCaixa
       SET CodFunc = COALESCE(pCodFunc, 0), DataHoraMovimento = NOW(), ValorInicial = pValorInicial
     WHERE MovimentoID = vMov;
  ELSE
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O caixa já está aberto.';
  END IF;
  IF vTx THEN COMMIT; END IF;
END$$

-- The closing total of a shift, the one formula used wherever it is shown or stored (the closing
-- screen works it out the same way, TCaixaModel::TotalFechamento):
--   opening float + cash + debit + credit + Pix + cheque + other - withdrawals - change
-- each means counted once, the opening float once; Saida is not part of it.
CREATE OR REPLACE FUNCTION fn_TotalFechamento(
  pValorInicial DECIMAL(18,4), pDinheiro DECIMAL(18,4), pDebito DECIMAL(18,4), pCredito DECIMAL(18,4),
  pPix DECIMAL(18,4), pCheque DECIMAL(18,4), pOutros DECIMAL(18,4), pSangria DECIMAL(18,4),
  pTroco DECIMAL(18,4))
RETURNS DECIMAL(18,4) DETERMINISTIC NO SQL
COMMENT 'interno'
RETURN (pValorInicial + pDinheiro + pDebito + pCredito + pPix + pCheque + pOutros) - (pSangria + pTroco)$$

-- The cash the drawer of a shift should hold: opening float + cash taken in its paid sales - the
-- change given - the withdrawals.
CREATE OR REPLACE FUNCTION fn_DinheiroEmCaixa(pMovimentoID INT)
RETURNS DECIMAL(18,4) READS SQL DATA
COMMENT 'interno'
BEGIN
  RETURN (SELECT ValorInicial FROM MovimentoCaixa WHERE MovimentoID = pMovimentoID)
       + (SELECT COALESCE(SUM(Dinheiro - Troco), 0) FROM PedidoVenda
           WHERE MovimentoID = pMovimentoID AND Estatus = 'FECHADO')
       - (SELECT COALESCE(SUM(Valor), 0) FROM Sangria WHERE MovimentoID = pMovimentoID);
END$$

-- Closes the register's open shift with the amounts counted (pCheque: the cheques counted).
-- pCaixa arrives as a floating-point number and must be a whole register code. What the shift had
-- booked per means is kept beside what was counted (the *Lancado columns), worked out here under
-- the register's lock, so nothing can be booked between the two. ValorFinal is the closing total,
-- fn_TotalFechamento of the opening float and the counted amounts, worked out here: pValorFinal is
-- accepted but not trusted (the closing screen shows the same formula's result).
CREATE OR REPLACE PROCEDURE SP_FechamentoCaixa(
  pValorFinal DOUBLE, pDinheiro DOUBLE, pDebito DOUBLE, pCredito DOUBLE, pPix DOUBLE,
  pOutros DOUBLE, pSaida DOUBLE, pTroco DOUBLE, pSangria DOUBLE, pCaixa DOUBLE,
  pCodEmpresa INT, pCodCnpj VARCHAR(18), pCheque DOUBLE)
BEGIN
  DECLARE vTx TINYINT DEFAULT (@@in_transaction = 0);
  DECLARE vCaixa INT;
  DECLARE vMov INT;
  DECLARE vInicial, vDinheiro, vDebito, vCredito, vPix, vCheque, vOutros, vSangria, vTroco, vTotal
    DECIMAL(18,4);
  DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF vTx THEN ROLLBACK; END IF;
    RESIGNAL;
  END;
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  IF pCaixa IS NULL OR pCaixa <> FLOOR(pCaixa) OR pCaixa < 1 OR pCaixa > 2147483647 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Caixa não encontrado.';
  END IF;
  SET vCaixa = CAST(pCaixa AS SIGNED);
  SET vDinheiro = ROUND(COALESCE(pDinheiro, 0), 4), vDebito = ROUND(COALESCE(pDebito, 0), 4),
      vCredito = ROUND(COALESCE(pCredito, 0), 4), vPix = ROUND(COALESCE(pPix, 0), 4),
      vCheque = ROUND(COALESCE(pCheque, 0), 4), vOutros = ROUND(COALESCE(pOutros, 0), 4),
      vSangria = ROUND(COALESCE(pSangria, 0), 4), vTroco = ROUND(COALESCE(pTroco, 0), 4);
  IF vTx THEN START TRANSACTION; END IF;
  -- the register row, then its open shift, both exclusively: what books onto the shift holds
  -- shared locks on them in the same order
  CALL sp_TravarCaixa(vCaixa, pCodEmpresa);
  SELECT MovimentoID, ValorInicial INTO vMov, vInicial
    FROM MovimentoCaixa WHERE CaixaID = vCaixa AND Aberto = 1 FOR UPDATE;
  IF vMov IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O caixa já está fechado.';
  END IF;
  SET vTotal = fn_TotalFechamento(vInicial, vDinheiro, vDebito, vCredito, vPix, vCheque, vOutros,
                                  vSangria, vTroco);
  UPDATE MovimentoCaixa m
    LEFT JOIN (SELECT SUM(Dinheiro) AS Dinheiro, SUM(Debito) AS Debito, SUM(Credito) AS Credito,
                      SUM(Pix) AS Pix, SUM(Cheque) AS Cheque, SUM(Outros) AS Outros, SUM(Troco) AS Troco
                 FROM PedidoVenda WHERE MovimentoID = vMov AND Estatus = 'FECHADO') v ON 1 = 1
    LEFT JOIN (SELECT SUM(Valor) AS Sangria FROM Sangria WHERE MovimentoID = vMov) s ON 1 = 1
     SET m.DataFechamento = NOW(),
         m.ValorFinal = vTotal,
         m.Dinheiro = vDinheiro,
         m.Debito = vDebito,
         m.Credito = vCredito,
         m.Pix = vPix,
         m.Cheque = vCheque,
         m.Outros = vOutros,
         m.Saida = COALESCE(pSaida, 0),
         m.Troco = vTroco,
         m.Sangria = vSangria,
         m.DinheiroLancado = COALESCE(v.Dinheiro, 0),
         m.DebitoLancado = COALESCE(v.Debito, 0),
         m.CreditoLancado = COALESCE(v.Credito, 0),
         m.PixLancado = COALESCE(v.Pix, 0),
         m.ChequeLancado = COALESCE(v.Cheque, 0),
         m.OutrosLancado = COALESCE(v.Outros, 0),
         m.TrocoLancado = COALESCE(v.Troco, 0),
         m.SangriaLancado = COALESCE(s.Sangria, 0)
   WHERE m.MovimentoID = vMov;
  IF vTx THEN COMMIT; END IF;
END$$

-- Closed shifts whose closing falls in the period, for one register (pCaixa 0: every register),
-- in order of closing. The amounts are the counted ones; *Lancado the booked ones and Dif* the
-- difference counted - booked. Entradas and Saidas are the two sides of the closing total, so that
-- Entradas - Saidas = Fechamento, worked out by fn_TotalFechamento as the closing stored it in
-- ValorFinal.
CREATE OR REPLACE PROCEDURE SP_RelatorioFechamento(
  pDtaini DATETIME, pDtafim DATETIME, pCodEmpresa INT, pCodCnpj VARCHAR(18), pCaixa INT)
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCodCnpj);
  SELECT m.MovimentoID, m.CaixaID, c.NomeCaixa, m.CodFunc, 'FECHAMENTO' AS TipoMovimento,
         m.DataHoraMovimento, m.DataFechamento, m.ValorInicial,
         m.Dinheiro, m.Pix, m.Debito, m.Credito, m.Cheque, m.Outros,
         m.Sangria, m.Troco, m.Saida, m.ValorFinal,
         m.DinheiroLancado, m.PixLancado, m.DebitoLancado, m.CreditoLancado, m.ChequeLancado,
         m.OutrosLancado, m.SangriaLancado, m.TrocoLancado,
         m.Dinheiro - m.DinheiroLancado AS DifDinheiro, m.Pix - m.PixLancado AS DifPix,
         m.Debito - m.DebitoLancado AS DifDebito, m.Credito - m.CreditoLancado AS DifCredito,
         m.Cheque - m.ChequeLancado AS DifCheque, m.Outros - m.OutrosLancado AS DifOutros,
         m.Sangria - m.SangriaLancado AS DifSangria, m.Troco - m.TrocoLancado AS DifTroco,
         m.ValorInicial + m.Dinheiro + m.Debito + m.Credito + m.Pix + m.Cheque + m.Outros AS Entradas,
         m.Sangria + m.Troco AS Saidas,
         fn_TotalFechamento(m.ValorInicial, m.Dinheiro, m.Debito, m.Credito, m.Pix, m.Cheque, m.Outros,
                            m.Sangria, m.Troco) AS Fechamento
    FROM MovimentoCaixa m
    JOIN Caixa c ON c.CodEmpresa = m.CodEmpresa AND c.CaixaID = m.CaixaID
   WHERE vOk = 1 AND m.CodEmpresa = pCodEmpresa
     AND m.DataFechamento BETWEEN pDtaini AND pDtafim
     AND (COALESCE(pCaixa, 0) = 0 OR m.CaixaID = pCaixa)
   ORDER BY m.DataFechamento, m.MovimentoID;
END$$

-- What the register's open shift has booked: per means of payment over its paid sales
-- (cancelled and unpaid ones do not count), the change given and the withdrawals. One row
-- whenever the register exists; zeros when it is closed.
CREATE OR REPLACE PROCEDURE SP_ResumoFinanceiro(pIdCaixa INT, pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCodCnpj);
  DECLARE vMov INT DEFAULT (SELECT MovimentoID FROM MovimentoCaixa
                             WHERE CodEmpresa = pCodEmpresa AND CaixaID = pIdCaixa AND Aberto = 1);
  SELECT c.CaixaID, c.NomeCaixa,
         COALESCE(m.ValorInicial, 0) AS ValorInicial,
         COALESCE(v.Debito, 0)   AS TotalDebito,
         COALESCE(v.Credito, 0)  AS TotalCredito,
         COALESCE(v.Dinheiro, 0) AS TotalDinheiro,
         COALESCE(v.Pix, 0)      AS TotalPix,
         COALESCE(v.Outros, 0)   AS TotalOutros,
         COALESCE(v.Cheque, 0)   AS TotalCheque,
         COALESCE(v.Troco, 0)    AS TotalTroco,
         COALESCE(s.Sangria, 0)  AS Sangria
    FROM Caixa c
    LEFT JOIN MovimentoCaixa m ON m.MovimentoID = vMov
    LEFT JOIN (SELECT SUM(Debito) AS Debito, SUM(Credito) AS Credito, SUM(Dinheiro) AS Dinheiro,
                      SUM(Pix) AS Pix, SUM(Outros) AS Outros, SUM(Cheque) AS Cheque, SUM(Troco) AS Troco
                 FROM PedidoVenda WHERE MovimentoID = vMov AND Estatus = 'FECHADO') v ON 1 = 1
    LEFT JOIN (SELECT SUM(Valor) AS Sangria FROM Sangria WHERE MovimentoID = vMov) s ON 1 = 1
   WHERE vOk = 1 AND c.CodEmpresa = pCodEmpresa AND c.CaixaID = pIdCaixa;
END$$

-- The opening amount of the register's open shift; 0 when it is closed. One row for a register
-- of the company, none otherwise (the program reads a missing row as 0 too).
CREATE OR REPLACE PROCEDURE Sp_ValorInicial(pIdCaixa INT, pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCodCnpj);
  SELECT c.CaixaID, COALESCE(m.ValorInicial, 0) AS ValorInicial
    FROM Caixa c
    LEFT JOIN MovimentoCaixa m ON m.CaixaID = c.CaixaID AND m.Aberto = 1
   WHERE vOk = 1 AND c.CodEmpresa = pCodEmpresa AND c.CaixaID = pIdCaixa;
END$$

-- Books a withdrawal on the register's open shift; refused when the register is closed, the
-- amount is negative, or it is more than the cash the drawer should hold (fn_DinheiroEmCaixa).
-- The register row is locked exclusively, as closing locks it: two withdrawals, or a withdrawal
-- and a sale being paid (which holds it shared), are never worked out on the same balance.
-- The time is the server's.
CREATE OR REPLACE PROCEDURE Sp_InserirSangria(
  pData DATETIME, pValor DOUBLE, pMotivo VARCHAR(255), pOperador INT, pCaixa INT,
  pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vTx TINYINT DEFAULT (@@in_transaction = 0);
  DECLARE vMov INT;
  DECLARE vValor DECIMAL(18,4);
  DECLARE vEmCaixa DECIMAL(18,4);
  DECLARE vMensagem VARCHAR(255);
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF vTx THEN ROLLBACK; END IF;
    RESIGNAL;
  END;
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  IF pValor IS NULL OR pValor < 0 OR pValor > 99999999999999 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Valor da sangria inválido.';
  END IF;
  SET vValor = ROUND(pValor, 4);
  IF vTx THEN START TRANSACTION; END IF;
  CALL sp_TravarCaixa(pCaixa, pCodEmpresa);
  CALL sp_TravarCaixaAberto(pCaixa, pCodEmpresa, vMov);
  SET vEmCaixa = fn_DinheiroEmCaixa(vMov);
  IF vValor > vEmCaixa THEN
    SET vMensagem = CONCAT('Sangria maior que o dinheiro em caixa (R$ ',
                           FORMAT(GREATEST(vEmCaixa, 0), 2, 'pt_BR'), ').');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = vMensagem;
  END IF;
  INSERT INTO Sangria (CodEmpresa, CaixaID, MovimentoID, DataHora, Valor, Motivo, Operador)
  VALUES (pCodEmpresa, pCaixa, vMov, NOW(), vValor, COALESCE(pMotivo, ''), COALESCE(pOperador, 0));
  IF vTx THEN COMMIT; END IF;
END$$
DELIMITER ;

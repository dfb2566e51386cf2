DELIMITER $$
-- ---------------------------------------------------------------------------------------------
-- Accounts payable and receivable. Settling is an ordinary change of the record (amount and date
-- paid or received). Dates sent as the program's zero date are stored as "no date" (NULL).
-- ---------------------------------------------------------------------------------------------

CREATE OR REPLACE PROCEDURE sp_ValidarContaPagar(pCodEmpresa INT, pValorPago DECIMAL(18,4),
  pValoraPagar DECIMAL(18,4), pCodiFor INT, pCodFunc INT)
COMMENT 'interno'
BEGIN
  IF IFNULL(pValorPago, 0) < 0 OR IFNULL(pValoraPagar, 0) < 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Valor negativo não é permitido.';
  END IF;
  IF IFNULL(pCodiFor, 0) <> 0
     AND NOT EXISTS (SELECT 1 FROM Fornecedor WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodiFor) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Fornecedor não encontrado.';
  END IF;
  IF IFNULL(pCodFunc, 0) <> 0
     AND NOT EXISTS (SELECT 1 FROM Usuario WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodFunc) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Funcionário não encontrado.';
  END IF;
END$$

CREATE OR REPLACE PROCEDURE SP_InserirContasPagar(pDescricao VARCHAR(100), pVencimento DATETIME,
  pValorPago DECIMAL(18,4), pValoraPagar DECIMAL(18,4), pCodEmpresa INT, pCnpjEmp VARCHAR(18),
  pCodiFor INT, pBanco VARCHAR(100), pCodFunc INT, pEmissao DATETIME, pParcela VARCHAR(10),
  pFatura VARCHAR(150), pDataPagamento DATETIME, pNumcheque VARCHAR(50), pPrazo INT)
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCnpjEmp);
  CALL sp_ValidarContaPagar(pCodEmpresa, pValorPago, pValoraPagar, pCodiFor, pCodFunc);
  INSERT INTO ContasPagar (CodEmpresa, Descricao, Emissao, Vencimento, Parcela, Prazo, ValoraPagar,
         ValorPago, DataPagamento, Banco, Fatura, Numcheque, CodiFor, CodFunc)
  VALUES (pCodEmpresa, IFNULL(pDescricao, ''), fn_DataOuNula(pEmissao), fn_DataOuNula(pVencimento),
         IFNULL(pParcela, ''), IFNULL(pPrazo, 0), IFNULL(pValoraPagar, 0), IFNULL(pValorPago, 0),
         fn_DataOuNula(pDataPagamento), IFNULL(pBanco, ''), IFNULL(pFatura, ''),
         IFNULL(pNumcheque, ''), NULLIF(pCodiFor, 0), NULLIF(pCodFunc, 0));
END$$

CREATE OR REPLACE PROCEDURE SP_AlterarContasPagar(pDescricao VARCHAR(100), pVencimento DATETIME,
  pValorPago DECIMAL(18,4), pValoraPagar DECIMAL(18,4), pCodiFor INT, pBanco VARCHAR(100),
  pCodFunc INT, pEmissao DATETIME, pParcela VARCHAR(10), pFatura VARCHAR(150),
  pDataPagamento DATETIME, pNumcheque VARCHAR(50), pPrazo INT, pCodigo INT, pCodEmpresa INT,
  pCnpjEmp VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCnpjEmp);
  IF NOT EXISTS (SELECT 1 FROM ContasPagar WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Conta a pagar não encontrada.';
  END IF;
  CALL sp_ValidarContaPagar(pCodEmpresa, pValorPago, pValoraPagar, pCodiFor, pCodFunc);
  UPDATE ContasPagar
     SET Descricao = IFNULL(pDescricao, ''), Emissao = fn_DataOuNula(pEmissao),
         Vencimento = fn_DataOuNula(pVencimento), Parcela = IFNULL(pParcela, ''),
         Prazo = IFNULL(pPrazo, 0), ValoraPagar = IFNULL(pValoraPagar, 0),
         ValorPago = IFNULL(pValorPago, 0), DataPagamento = fn_DataOuNula(pDataPagamento),
         Banco = IFNULL(pBanco, ''), Fatura = IFNULL(pFatura, ''), Numcheque = IFNULL(pNumcheque, ''),
         CodiFor = NULLIF(pCodiFor, 0), CodFunc = NULLIF(pCodFunc, 0)
   WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo;
END$$

CREATE OR REPLACE PROCEDURE SP_DeletarContasPagar(pCodigo INT, pCodEmpresa INT, pCnpjEmp VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCnpjEmp);
  DELETE FROM ContasPagar WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo;
  IF ROW_COUNT() = 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Conta a pagar não encontrada.';
  END IF;
END$$

-- The company's payables in the order they were registered (the newest last).
CREATE OR REPLACE PROCEDURE SP_ConsultaContasPagar(pCodEmpresa INT, pCnpjEmp VARCHAR(18))
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCnpjEmp);
  SELECT Codigo, Descricao, Emissao, Vencimento, Parcela, ValoraPagar, ValorPago, Banco,
         DataPagamento, Fatura, Prazo, IFNULL(CodiFor, 0) AS CodiFor, IFNULL(CodFunc, 0) AS CodFunc,
         Numcheque
    FROM ContasPagar
   WHERE vOk = 1 AND CodEmpresa = pCodEmpresa
   ORDER BY Codigo;
END$$

CREATE OR REPLACE PROCEDURE sp_ValidarContaReceber(pValorRecebido DECIMAL(18,4), pValorareceber DECIMAL(18,4))
COMMENT 'interno'
BEGIN
  IF IFNULL(pValorRecebido, 0) < 0 OR IFNULL(pValorareceber, 0) < 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Valor negativo não é permitido.';
  END IF;
END$$

-- DataTransacao is the moment of the save (now when not sent).
CREATE OR REPLACE PROCEDURE SP_InserirContasReceber(pDescricao VARCHAR(100), pVencimento DATETIME,
  pTipoPagamento VARCHAR(20), pDataTransacao DATETIME, pValorRecebido DECIMAL(18,4),
  pValorareceber DECIMAL(18,4), pBanco VARCHAR(100), pEmissao DATETIME, pFatura VARCHAR(150),
  pNF VARCHAR(50), pCodCli INT, pNumcheque VARCHAR(50), pDataRecebimento DATETIME, pCodEmpresa INT,
  pCnpjEmp VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCnpjEmp);
  CALL sp_ValidarContaReceber(pValorRecebido, pValorareceber);
  INSERT INTO ContasReceber (CodEmpresa, Descricao, Emissao, Vencimento, TipoPagamento,
         Valorareceber, ValorRecebido, DataRecebimento, DataTransacao, Banco, Fatura, NF, Numcheque, CodCli)
  VALUES (pCodEmpresa, IFNULL(pDescricao, ''), fn_DataOuNula(pEmissao), fn_DataOuNula(pVencimento),
         IFNULL(pTipoPagamento, ''), IFNULL(pValorareceber, 0), IFNULL(pValorRecebido, 0),
         fn_DataOuNula(pDataRecebimento), IFNULL(fn_DataOuNula(pDataTransacao), NOW()),
         IFNULL(pBanco, ''), IFNULL(pFatura, ''), IFNULL(pNF, ''), IFNULL(pNumcheque, ''),
         IFNULL(pCodCli, 0));
END$$

CREATE OR REPLACE PROCEDURE SP_AlterarContasReceber(pDescricao VARCHAR(100), pVencimento DATETIME,
  pTipoPagamento VARCHAR(20), pDataTransacao DATETIME, pValorRecebido DECIMAL(18,4),
  pValorareceber DECIMAL(18,4), pBanco VARCHAR(100), pEmissao DATETIME, pFatura VARCHAR(150),
  pNF VARCHAR(50), pCodCli INT, pNumcheque VARCHAR(50), pDataRecebimento DATETIME, pCodigo INT,
  pCodEmpresa INT, pCnpjEmp VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCnpjEmp);
  IF NOT EXISTS (SELECT 1 FROM ContasReceber WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Conta a receber não encontrada.';
  END IF;
  CALL sp_ValidarContaReceber(pValorRecebido, pValorareceber);
  UPDATE ContasReceber
     SET Descricao = IFNULL(pDescricao, ''), Emissao = fn_DataOuNula(pEmissao),
         Vencimento = fn_DataOuNula(pVencimento), TipoPagamento = IFNULL(pTipoPagamento, ''),
         Valorareceber = IFNULL(pValorareceber, 0), ValorRecebido = IFNULL(pValorRecebido, 0),
         DataRecebimento = fn_DataOuNula(pDataRecebimento),
         DataTransacao = IFNULL(fn_DataOuNula(pDataTransacao), NOW()),
         Banco = IFNULL(pBanco, ''), Fatura = IFNULL(pFatura, ''), NF = IFNULL(pNF, ''),
         Numcheque = IFNULL(pNumcheque, ''), CodCli = IFNULL(pCodCli, 0)
   WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo;
END$$

CREATE OR REPLACE PROCEDURE SP_DeletarContasReceber(pCodigo INT, pCodEmpresa INT, pCnpjEmp VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCnpjEmp);
  DELETE FROM ContasReceber WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo;
  IF ROW_COUNT() = 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Conta a receber não encontrada.';
  END IF;
END$$

-- The company's receivables in the order they were registered (the newest last), each with its
-- state: "Recebida" once the amount received covers it, "Parcial" while part of it came in,
-- "Vencida" when nothing came in by the due date, "Em aberto" otherwise.
CREATE OR REPLACE PROCEDURE SP_ConsultaContasReceber(pCodEmpresa INT, pCnpjEmp VARCHAR(18))
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCnpjEmp);
  SELECT Codigo, Descricao, Emissao, Vencimento, Valorareceber, ValorRecebido, Banco,
         DataRecebimento, Fatura, CodCli, Numcheque, TipoPagamento, NF, DataTransacao,
         CASE WHEN ValorRecebido > 0 AND ValorRecebido >= Valorareceber THEN 'Recebida'
              WHEN ValorRecebido > 0 THEN 'Parcial'
              WHEN Vencimento < CURDATE() THEN 'Vencida'
              ELSE 'Em aberto' END AS Situacao
    FROM ContasReceber
   WHERE vOk = 1 AND CodEmpresa = pCodEmpresa
   ORDER BY Codigo;
END$$
DELIMITER ;

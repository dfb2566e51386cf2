-- Procedures that exist only on test servers, to exercise the gateway.
DELIMITER $$
CREATE OR REPLACE PROCEDURE SP_TesteErro(pTexto VARCHAR(100))
BEGIN
  SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Falha de teste.';
END$$

CREATE OR REPLACE PROCEDURE SP_TesteVazio()
BEGIN
  SELECT CAST(1 AS SIGNED) AS Codigo, CAST('x' AS CHAR(40)) AS Nome, CAST(0 AS DECIMAL(18,4)) AS Valor
   WHERE 1 = 0;
END$$

-- Returns its parameters as they arrived, with their kinds.
CREATE OR REPLACE PROCEDURE SP_TesteEco(pNome VARCHAR(200), pInteiro INT, pValor DECIMAL(18,4),
                                        pReal DOUBLE, pData DATETIME)
BEGIN
  SELECT pNome AS Nome, pInteiro AS Inteiro, pValor AS Valor, pReal AS `Real`, pData AS Data,
         pNome IS NULL AS NomeNulo, pData IS NULL AS DataNula, CHAR_LENGTH(pNome) AS Tamanho,
         CAST(pValor AS CHAR) AS ValorTexto;
END$$

-- n rows of several kinds (the benchmark's ten-row call and the large loads).
CREATE OR REPLACE PROCEDURE SP_TesteLinhas(pQuantidade INT)
BEGIN
  SELECT seq AS Codigo, CONCAT('Produto de teste número ', seq) AS Descricao,
         CAST(seq * 1.2345 AS DECIMAL(18,4)) AS Valor, seq / 7 AS Fator,
         TIMESTAMP('2026-12-01 08:00:00') + INTERVAL seq MINUTE AS Data,
         LPAD(seq, 13, '7') AS CodBarras, IF(seq % 2 = 0, 'S', 'N') AS Ativo, seq % 100 AS Quantidade
    FROM seq_1_to_10000000
   WHERE seq <= pQuantidade;
END$$

CREATE OR REPLACE PROCEDURE SP_TesteGravar(pTexto VARCHAR(500))
BEGIN
  INSERT INTO TesteRegistro (Texto) VALUES (pTexto);
END$$

-- Writes, then fails: inside the one transaction, nothing of it may stay.
CREATE OR REPLACE PROCEDURE SP_TesteGravarFalhar(pTexto VARCHAR(500))
BEGIN
  INSERT INTO TesteRegistro (Texto) VALUES (pTexto);
  SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Falha depois de gravar.';
END$$

CREATE OR REPLACE PROCEDURE SP_TesteContar(pTexto VARCHAR(500))
BEGIN
  SELECT COUNT(*) AS Quantidade FROM TesteRegistro WHERE Texto = pTexto;
END$$

-- Takes a while, so a test can show that another caller waits for the connection.
CREATE OR REPLACE PROCEDURE SP_TesteDemorar(pSegundos DOUBLE)
BEGIN
  DO SLEEP(pSegundos);
  SELECT 1 AS Pronto;
END$$
-- Appends to a row in a transaction of its own that lasts pSegundos, so that a commit elsewhere can
-- refuse it; returns how many times this session ran it (the gateway repeats a refused call).
CREATE OR REPLACE PROCEDURE SP_TesteAcrescentar(pCodigo INT, pTexto VARCHAR(20), pSegundos DOUBLE)
BEGIN
  DECLARE vTx TINYINT DEFAULT (@@in_transaction = 0);
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF vTx THEN ROLLBACK; END IF;
    RESIGNAL;
  END;
  SET @TesteTentativas = COALESCE(@TesteTentativas, 0) + 1;
  IF vTx THEN START TRANSACTION; END IF;
  UPDATE TesteRegistro SET Texto = CONCAT(Texto, pTexto) WHERE Codigo = pCodigo;
  DO SLEEP(pSegundos);
  IF vTx THEN COMMIT; END IF;
  SELECT @TesteTentativas AS Tentativas;
END$$
DELIMITER ;

-- Users: maintenance, lists and the login look-up.
-- Passwords arrive in plain text and are stored as fn_HashSenha(password). The lists never
-- return the stored hash; only Sp_ConsultaLogin does, and only when the password matched.
-- Users are deactivated rather than deleted, so sales and reports keep their operator's name.
DELIMITER $$

-- Raises when no other active manager than pExceto would remain in the company.
-- Locks every user row of the company first (in the order of its key, the same for every caller), so
-- that two sessions demoting or deactivating the last two managers at once cannot both pass: the
-- second waits for the first and then counts what it committed. On a cluster, where another
-- server's locks are not seen, both also write the company's row of GerentesEmpresa, so the later
-- commit is refused. Called before the user's own row is locked. Must run inside a transaction.
CREATE OR REPLACE PROCEDURE sp_GarantirGerente(pCodEmpresa INT, pExceto INT)
COMMENT 'interno'
BEGIN
  DECLARE vN INT;
  -- the company's row of the rule, written by every change the rule guards (see GerentesEmpresa)
  INSERT INTO GerentesEmpresa (CodEmpresa, Alteracoes) VALUES (pCodEmpresa, 1)
    ON DUPLICATE KEY UPDATE Alteracoes = Alteracoes + 1;
  SELECT COUNT(*) INTO vN FROM Usuario FORCE INDEX (uq_Usuario_Empresa)
   WHERE CodEmpresa = pCodEmpresa AND Ativo = 1 AND Gerente = 1 AND Codigo <> pExceto FOR UPDATE;
  IF vN = 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A empresa precisa de ao menos um usuário gerente.';
  END IF;
END$$

-- Locks the user's row (FOR UPDATE) and raises unless it is an active user of the company.
-- Must run inside a transaction.
CREATE OR REPLACE PROCEDURE sp_TravarUsuario(pCodigo INT, pCodEmpresa INT)
COMMENT 'interno'
BEGIN
  DECLARE vN INT;
  SELECT COUNT(*) INTO vN FROM Usuario
   WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo AND Ativo = 1 FOR UPDATE;
  IF vN = 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Usuário não encontrado.';
  END IF;
END$$

-- Raises unless pCaixa is 0 (no register), an active register of the company, or the register
-- the user pUsuario already works at (kept even after that register was deleted, so that the
-- user can still be changed without picking another one).
CREATE OR REPLACE PROCEDURE sp_ValidarCaixaUsuario(pCodEmpresa INT, pCaixa INT, pUsuario INT)
COMMENT 'interno'
BEGIN
  IF pCaixa IS NOT NULL AND pCaixa <> 0
     AND NOT EXISTS (SELECT 1 FROM Caixa WHERE CodEmpresa = pCodEmpresa AND CaixaID = pCaixa AND Ativo = 1)
     AND NOT EXISTS (SELECT 1 FROM Usuario
                      WHERE CodEmpresa = pCodEmpresa AND Codigo = pUsuario AND Caixa = pCaixa) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Caixa não encontrado.';
  END IF;
END$$

CREATE OR REPLACE PROCEDURE SP_InserirUsuario(
  pNome VARCHAR(100), pSenha VARCHAR(255), pCaixa INT, pGerente INT, pTCaixa INT,
  pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE EXIT HANDLER FOR 1062
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Já existe um usuário com este nome.';
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  IF pNome IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe o nome do usuário.';
  END IF;
  IF pSenha IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe a senha do usuário.';
  END IF;
  CALL sp_ValidarCaixaUsuario(pCodEmpresa, pCaixa, NULL);
  INSERT INTO Usuario (CodEmpresa, Nome, Senha, Caixa, Gerente, TCaixa)
  VALUES (pCodEmpresa, pNome, fn_HashSenha(pSenha), NULLIF(pCaixa, 0),
          COALESCE(pGerente, 0) <> 0, COALESCE(pTCaixa, 0) <> 0);
END$$

-- A null password keeps the stored one.
CREATE OR REPLACE PROCEDURE SP_AlterarUsuario(
  pNome VARCHAR(100), pSenha VARCHAR(255), pCaixa INT, pCodigo INT, pGerente INT, pTCaixa INT,
  pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vTx TINYINT DEFAULT (@@in_transaction = 0);
  DECLARE EXIT HANDLER FOR 1062
  BEGIN
    IF vTx THEN ROLLBACK; END IF;
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Já existe um usuário com este nome.';
  END;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF vTx THEN ROLLBACK; END IF;
    RESIGNAL;
  END;
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  IF pNome IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe o nome do usuário.';
  END IF;
  CALL sp_ValidarCaixaUsuario(pCodEmpresa, pCaixa, pCodigo);
  IF vTx THEN START TRANSACTION; END IF;
  IF COALESCE(pGerente, 0) = 0 THEN
    CALL sp_GarantirGerente(pCodEmpresa, pCodigo);
  END IF;
  CALL sp_TravarUsuario(pCodigo, pCodEmpresa);
  UPDATE Usuario
     SET Nome = pNome,
         Senha = IF(pSenha IS NULL, Senha, fn_HashSenha(pSenha)),
         Caixa = NULLIF(pCaixa, 0),
         Gerente = COALESCE(pGerente, 0) <> 0,
         TCaixa = COALESCE(pTCaixa, 0) <> 0
   WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo;
  IF vTx THEN COMMIT; END IF;
END$$

CREATE OR REPLACE PROCEDURE SP_DeletarUsuario(pCodigo INT, pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vTx TINYINT DEFAULT (@@in_transaction = 0);
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF vTx THEN ROLLBACK; END IF;
    RESIGNAL;
  END;
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  IF vTx THEN START TRANSACTION; END IF;
  CALL sp_GarantirGerente(pCodEmpresa, pCodigo);
  CALL sp_TravarUsuario(pCodigo, pCodEmpresa);
  UPDATE Usuario SET Ativo = 0 WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo;
  IF vTx THEN COMMIT; END IF;
END$$

-- One user (no row when the code is unknown in the company).
CREATE OR REPLACE PROCEDURE SP_ConsultaUsuario(pCodigo INT, pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCodCnpj);
  SELECT u.Codigo, u.Nome, u.Gerente, u.TCaixa, COALESCE(u.Caixa, 0) AS Caixa,
         COALESCE(c.NomeCaixa, '') AS NomeCaixa
    FROM Usuario u
    LEFT JOIN Caixa c ON c.CodEmpresa = u.CodEmpresa AND c.CaixaID = u.Caixa
   WHERE vOk = 1 AND u.CodEmpresa = pCodEmpresa AND u.Codigo = pCodigo AND u.Ativo = 1;
END$$

-- Every active user of the company, by name.
CREATE OR REPLACE PROCEDURE SP_ConsultarUsuario(pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCodCnpj);
  SELECT u.Codigo, u.Nome, u.Gerente, u.TCaixa, COALESCE(u.Caixa, 0) AS Caixa,
         COALESCE(c.NomeCaixa, '') AS NomeCaixa
    FROM Usuario u
    LEFT JOIN Caixa c ON c.CodEmpresa = u.CodEmpresa AND c.CaixaID = u.Caixa
   WHERE vOk = 1 AND u.CodEmpresa = pCodEmpresa AND u.Ativo = 1
   ORDER BY u.Nome, u.Codigo;
END$$

-- The row of the active user of that name, only when the password matches (none otherwise, so a
-- wrong password tells nothing about the user). The name is compared without regard to case; the
-- program then requires the exact name and compares the hash itself.
CREATE OR REPLACE PROCEDURE Sp_ConsultaLogin(
  pNome VARCHAR(255), pSenha VARCHAR(255), pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCodCnpj);
  DECLARE vHash CHAR(64) DEFAULT IF(pSenha IS NULL, NULL, fn_HashSenha(pSenha));
  SELECT u.Codigo, u.Nome, u.Senha, u.Gerente, u.TCaixa,
         COALESCE(u.Caixa, 0) AS Caixa, COALESCE(c.NomeCaixa, '') AS NomeCaixa
    FROM Usuario u
    LEFT JOIN Caixa c ON c.CodEmpresa = u.CodEmpresa AND c.CaixaID = u.Caixa
   WHERE vOk = 1 AND u.CodEmpresa = pCodEmpresa AND u.NomeAtivo = pNome AND u.Senha = vHash;
END$$
DELIMITER ;

DELIMITER $$
-- 1 when the code and CNPJ name one and the same company, else 0.
CREATE OR REPLACE FUNCTION fn_EmpresaValida(pCodEmpresa INT, pCnpj VARCHAR(18))
RETURNS TINYINT READS SQL DATA
BEGIN
  RETURN EXISTS (SELECT 1 FROM Empresa WHERE Codigo = pCodEmpresa AND Cnpj = pCnpj);
END$$

-- Raises unless the code and CNPJ name one company; every writing procedure starts with it.
CREATE OR REPLACE PROCEDURE sp_ValidarEmpresa(pCodEmpresa INT, pCnpj VARCHAR(18))
COMMENT 'interno'
BEGIN
  IF NOT fn_EmpresaValida(pCodEmpresa, pCnpj) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Empresa inválida.';
  END IF;
END$$

-- The password hash: SHA-256, lower-case hex, of the installation prefix followed by the password.
CREATE OR REPLACE FUNCTION fn_HashSenha(pSenha VARCHAR(255))
RETURNS CHAR(64) READS SQL DATA
BEGIN
  DECLARE vPrefixo VARCHAR(255) DEFAULT (SELECT Valor FROM Configuracao WHERE Chave = 'PrefixoSenha');
  IF vPrefixo IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Prefixo de senha não configurado.';
  END IF;
  RETURN LOWER(SHA2(CONCAT(vPrefixo, pSenha), 256));
END$$
DELIMITER ;

DELIMITER $$
-- ---------------------------------------------------------------------------------------------
-- Staff members. Codlogin links the member to a user account of the company (0 for none).
-- ---------------------------------------------------------------------------------------------

CREATE OR REPLACE PROCEDURE sp_ValidarVendedor(pCodEmpresa INT, pNome VARCHAR(100), pCodlogin INT)
COMMENT 'interno'
BEGIN
  IF TRIM(IFNULL(pNome, '')) = '' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe o nome do funcionário.';
  END IF;
  IF IFNULL(pCodlogin, 0) <> 0
     AND NOT EXISTS (SELECT 1 FROM Usuario WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodlogin) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Login não encontrado.';
  END IF;
END$$

-- Registers a staff member. Cadastro defaults to today and an empty Status to "ATIVO".
CREATE OR REPLACE PROCEDURE SP_InserirVendedor(pNome VARCHAR(100), pCodlogin INT, pCargo VARCHAR(50),
  pFone VARCHAR(20), pCadastro DATETIME, pNascimento DATETIME, pCPF VARCHAR(80), pRG VARCHAR(100),
  pSexo VARCHAR(1), pCelular VARCHAR(20), pEmail VARCHAR(150), pEndereco VARCHAR(150), pNumero INT,
  pComplemento VARCHAR(100), pBairro VARCHAR(100), pCidade VARCHAR(150), pEstado VARCHAR(2),
  pCep VARCHAR(10), pPais VARCHAR(50), pDataAdmissao DATETIME, pSalario DECIMAL(18,4),
  pDepartamento VARCHAR(40), pTipoContrato VARCHAR(100), pJornadaTrabalho VARCHAR(80),
  pNumeroCTPS VARCHAR(50), pSerieCTPS VARCHAR(150), pStatus VARCHAR(20), pDataDemissao DATETIME,
  pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  CALL sp_ValidarVendedor(pCodEmpresa, pNome, pCodlogin);
  INSERT INTO Vendedor (CodEmpresa, Nome, Codlogin, Cargo, Fone, Celular, Cadastro, Nascimento, CPF,
         RG, Sexo, Email, Endereco, Numero, Complemento, Bairro, Cidade, Estado, Cep, Pais,
         DataAdmissao, DataDemissao, Salario, Departamento, TipoContrato, JornadaTrabalho,
         NumeroCTPS, SerieCTPS, Status)
  VALUES (pCodEmpresa, TRIM(pNome), NULLIF(pCodlogin, 0), IFNULL(pCargo, ''), IFNULL(pFone, ''),
         IFNULL(pCelular, ''), IFNULL(fn_DataOuNula(pCadastro), CURDATE()), fn_DataOuNula(pNascimento),
         IFNULL(pCPF, ''), IFNULL(pRG, ''), IFNULL(pSexo, ''), IFNULL(pEmail, ''),
         IFNULL(pEndereco, ''), IFNULL(pNumero, 0), IFNULL(pComplemento, ''), IFNULL(pBairro, ''),
         IFNULL(pCidade, ''), IFNULL(pEstado, ''), IFNULL(pCep, ''), IFNULL(pPais, ''),
         fn_DataOuNula(pDataAdmissao), fn_DataOuNula(pDataDemissao), IFNULL(pSalario, 0),
         IFNULL(pDepartamento, ''), IFNULL(pTipoContrato, ''), IFNULL(pJornadaTrabalho, ''),
         IFNULL(pNumeroCTPS, ''), IFNULL(pSerieCTPS, ''), IFNULL(NULLIF(TRIM(pStatus), ''), 'ATIVO'));
END$$

-- Changes staff member pCodigo. The screen never fills Cadastro, Status and Celular: when they
-- come empty the stored values stay.
CREATE OR REPLACE PROCEDURE SP_AlterarVendedor(pCodigo INT, pNome VARCHAR(100), pCodlogin INT,
  pCargo VARCHAR(50), pFone VARCHAR(20), pCadastro DATETIME, pNascimento DATETIME, pCPF VARCHAR(80),
  pRG VARCHAR(100), pSexo VARCHAR(1), pCelular VARCHAR(20), pEmail VARCHAR(150),
  pEndereco VARCHAR(150), pNumero INT, pComplemento VARCHAR(100), pBairro VARCHAR(100),
  pCidade VARCHAR(150), pEstado VARCHAR(2), pCep VARCHAR(10), pPais VARCHAR(50),
  pDataAdmissao DATETIME, pSalario DECIMAL(18,4), pDepartamento VARCHAR(40),
  pTipoContrato VARCHAR(100), pJornadaTrabalho VARCHAR(80), pNumeroCTPS VARCHAR(50),
  pSerieCTPS VARCHAR(150), pStatus VARCHAR(20), pDataDemissao DATETIME, pCodEmpresa INT,
  pCodCnpj VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  IF NOT EXISTS (SELECT 1 FROM Vendedor WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Funcionário não encontrado.';
  END IF;
  CALL sp_ValidarVendedor(pCodEmpresa, pNome, pCodlogin);
  UPDATE Vendedor
     SET Nome = TRIM(pNome), Codlogin = NULLIF(pCodlogin, 0), Cargo = IFNULL(pCargo, ''),
         Fone = IFNULL(pFone, ''), Celular = IFNULL(NULLIF(pCelular, ''), Celular),
         Cadastro = IFNULL(fn_DataOuNula(pCadastro), Cadastro),
         Nascimento = fn_DataOuNula(pNascimento), CPF = IFNULL(pCPF, ''), RG = IFNULL(pRG, ''),
         Sexo = IFNULL(pSexo, ''), Email = IFNULL(pEmail, ''), Endereco = IFNULL(pEndereco, ''),
         Numero = IFNULL(pNumero, 0), Complemento = IFNULL(pComplemento, ''),
         Bairro = IFNULL(pBairro, ''), Cidade = IFNULL(pCidade, ''), Estado = IFNULL(pEstado, ''),
         Cep = IFNULL(pCep, ''), Pais = IFNULL(pPais, ''),
         DataAdmissao = fn_DataOuNula(pDataAdmissao), DataDemissao = fn_DataOuNula(pDataDemissao),
         Salario = IFNULL(pSalario, 0), Departamento = IFNULL(pDepartamento, ''),
         TipoContrato = IFNULL(pTipoContrato, ''), JornadaTrabalho = IFNULL(pJornadaTrabalho, ''),
         NumeroCTPS = IFNULL(pNumeroCTPS, ''), SerieCTPS = IFNULL(pSerieCTPS, ''),
         Status = IFNULL(NULLIF(TRIM(pStatus), ''), Status)
   WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo;
END$$

CREATE OR REPLACE PROCEDURE SP_DeletarVendedor(pCodigo INT, pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  DELETE FROM Vendedor WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo;
  IF ROW_COUNT() = 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Funcionário não encontrado.';
  END IF;
END$$

-- All staff of the company in the order they were registered, with the linked user's login
-- name ("Login", empty for none) and that user's register ("NomeCaixa").
CREATE OR REPLACE PROCEDURE SP_ConsultaVendedor(pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCodCnpj);
  SELECT v.Codigo, v.Nome AS Operador, v.Nome, IFNULL(u.Nome, '') AS Login,
         IFNULL(v.Codlogin, 0) AS CodLogin, IFNULL(c.NomeCaixa, '') AS NomeCaixa,
         v.Cargo, v.Fone, v.Celular, v.Nascimento, v.CPF, v.RG, v.Sexo, v.Email, v.Endereco, v.Numero,
         v.Complemento, v.Bairro, v.Cidade, v.Estado, v.Cep, v.Pais, v.DataAdmissao, v.Salario,
         v.Departamento, v.TipoContrato, v.JornadaTrabalho, v.NumeroCTPS AS NumeroCtps,
         v.SerieCTPS AS SerieCtps, v.DataDemissao, v.Status, v.Cadastro
    FROM Vendedor v
    LEFT JOIN Usuario u ON u.CodEmpresa = v.CodEmpresa AND u.Codigo = v.Codlogin
    LEFT JOIN Caixa c ON c.CodEmpresa = u.CodEmpresa AND c.CaixaID = u.Caixa
   WHERE vOk = 1 AND v.CodEmpresa = pCodEmpresa
   ORDER BY v.Codigo;
END$$
DELIMITER ;

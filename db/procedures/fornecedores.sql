DELIMITER $$
-- ---------------------------------------------------------------------------------------------
-- Suppliers. pCnpj is the supplier's CNPJ; the company is pCodEmpresa with pCodCnpj.
-- ---------------------------------------------------------------------------------------------

-- A CNPJ names one supplier of the company (pCodigo: the supplier saved, 0 for a new one); it is
-- compared by its letters and digits alone, so "45.723.174/0001-10" and "45723174000110" are one.
CREATE OR REPLACE PROCEDURE sp_ValidarFornecedor(pCodEmpresa INT, pCodigo INT, pCnpj VARCHAR(100))
COMMENT 'interno'
BEGIN
  IF TRIM(IFNULL(pCnpj, '')) = '' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Necessário informar o CNPJ.';
  END IF;
  IF REGEXP_REPLACE(pCnpj, '[^0-9A-Za-z]', '') <> '' AND EXISTS (SELECT 1 FROM Fornecedor
              WHERE CodEmpresa = pCodEmpresa AND Codigo <> IFNULL(pCodigo, 0)
                AND UPPER(REGEXP_REPLACE(Cnpj, '[^0-9A-Za-z]', '')) =
                    UPPER(REGEXP_REPLACE(pCnpj, '[^0-9A-Za-z]', ''))) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'CNPJ já cadastrado em outro fornecedor.';
  END IF;
END$$

-- Registers a supplier; DataCadastro defaults to today.
CREATE OR REPLACE PROCEDURE SP_InserirFornecedor(pRazao VARCHAR(150), pCnpj VARCHAR(100),
  pInscricaoEstadual VARCHAR(80), pTelefone VARCHAR(40), pEmail VARCHAR(150), pEndereco VARCHAR(150),
  pNumero INT, pComplemento VARCHAR(100), pBairro VARCHAR(100), pCidade VARCHAR(150),
  pEstado VARCHAR(2), pCep VARCHAR(10), pPais VARCHAR(50), pRegimeTributario VARCHAR(150),
  pDataCadastro DATETIME, pNomeFantazia VARCHAR(150), pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  CALL sp_ValidarFornecedor(pCodEmpresa, 0, pCnpj);
  INSERT INTO Fornecedor (CodEmpresa, Razao, NomeFantazia, Cnpj, InscricaoEstadual, Telefone, Email,
         Endereco, Numero, Complemento, Bairro, Cidade, Estado, Cep, Pais, RegimeTributario, DataCadastro)
  VALUES (pCodEmpresa, IFNULL(pRazao, ''), IFNULL(pNomeFantazia, ''), TRIM(pCnpj),
         IFNULL(pInscricaoEstadual, ''), IFNULL(pTelefone, ''), IFNULL(pEmail, ''),
         IFNULL(pEndereco, ''), IFNULL(pNumero, 0), IFNULL(pComplemento, ''), IFNULL(pBairro, ''),
         IFNULL(pCidade, ''), IFNULL(pEstado, ''), IFNULL(pCep, ''), IFNULL(pPais, ''),
         IFNULL(pRegimeTributario, ''), IFNULL(fn_DataOuNula(pDataCadastro), CURDATE()));
END$$

-- Changes supplier pCodigo. A missing registration date (the screen sends the zero date) keeps
-- the stored one.
CREATE OR REPLACE PROCEDURE SP_AlterarFornecedor(pCodigo INT, pRazao VARCHAR(150), pCnpj VARCHAR(100),
  pInscricaoEstadual VARCHAR(80), pTelefone VARCHAR(40), pEmail VARCHAR(150), pEndereco VARCHAR(150),
  pNumero INT, pComplemento VARCHAR(100), pBairro VARCHAR(100), pCidade VARCHAR(150),
  pEstado VARCHAR(2), pCep VARCHAR(10), pPais VARCHAR(50), pRegimeTributario VARCHAR(150),
  pDataCadastro DATETIME, pNomeFantazia VARCHAR(150), pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  CALL sp_ValidarFornecedor(pCodEmpresa, pCodigo, pCnpj);
  IF NOT EXISTS (SELECT 1 FROM Fornecedor WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Fornecedor não encontrado.';
  END IF;
  UPDATE Fornecedor
     SET Razao = IFNULL(pRazao, ''), NomeFantazia = IFNULL(pNomeFantazia, ''), Cnpj = TRIM(pCnpj),
         InscricaoEstadual = IFNULL(pInscricaoEstadual, ''), Telefone = IFNULL(pTelefone, ''),
         Email = IFNULL(pEmail, ''), Endereco = IFNULL(pEndereco, ''), Numero = IFNULL(pNumero, 0),
         Complemento = IFNULL(pComplemento, ''), Bairro = IFNULL(pBairro, ''),
         Cidade = IFNULL(pCidade, ''), Estado = IFNULL(pEstado, ''), Cep = IFNULL(pCep, ''),
         Pais = IFNULL(pPais, ''), RegimeTributario = IFNULL(pRegimeTributario, ''),
         DataCadastro = IFNULL(fn_DataOuNula(pDataCadastro), DataCadastro)
   WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo;
END$$

-- All suppliers of the company, in the order they were registered.
CREATE OR REPLACE PROCEDURE SP_ConsultaFornecedores(pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCodCnpj);
  SELECT Codigo, Razao, NomeFantazia, Cep AS CEP, Endereco, Numero, Bairro, Cidade, Estado,
         Complemento, Cnpj, InscricaoEstadual, Pais, RegimeTributario, Email, Telefone, DataCadastro
    FROM Fornecedor
   WHERE vOk = 1 AND CodEmpresa = pCodEmpresa
   ORDER BY Codigo;
END$$
DELIMITER ;

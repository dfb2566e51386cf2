DELIMITER $$
CREATE OR REPLACE PROCEDURE SP_ConsultaEmpresa(pCodigoEmpresa INT, pCnpj VARCHAR(18), pEstatus VARCHAR(10))
BEGIN
  SELECT Codigo AS CodigoEmpresa, Cnpj, RazaoSocial, NomeFantasia, Endereco, Numero, Bairro,
         Cidade, Uf, Cep, Telefone, Estatus
    FROM Empresa
   WHERE Codigo = pCodigoEmpresa AND Cnpj = pCnpj AND Estatus = pEstatus;
END$$
DELIMITER ;

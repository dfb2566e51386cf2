-- A second company, so the tests can check that every call stays inside its own company.
INSERT IGNORE INTO Empresa (Codigo, Cnpj, RazaoSocial, NomeFantasia, Endereco, Numero, Cidade, Uf, Estatus)
VALUES (2, '22.333.444/0001-90', 'Empresa Teste Dois Ltda', 'Teste Dois', 'Rua das Flores', '200', 'Curitiba', 'PR', 'ATIVO'),
       (3, '33.444.555/0001-00', 'Empresa Inativa Ltda', 'Inativa', 'Rua Velha', '1', 'Curitiba', 'PR', 'INATIVO');

-- Written by the gateway's test procedures (transaction tests).
CREATE TABLE IF NOT EXISTS TesteRegistro (
  Codigo INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  Texto  VARCHAR(500) NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

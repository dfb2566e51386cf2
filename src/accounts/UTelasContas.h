#pragma once
// The accounts screens in the screen registry: "TFrmContasPagar" and
// "TFrmContasReceber".
void RegistrarTelasContas();

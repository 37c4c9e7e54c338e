#pragma once

// The names of the three message catalogues' entries. The number of each entry is its key
// in the catalogue (messages.cpp), kept as the entries have always been numbered.
namespace kw {

// The plain catalogue, shown in a system box captioned "UWAGA".
enum class InfoMessage : int {
    GoodsNameMissing = 1,  // "Podaj nazwę towaru"
    PriceInvalid = 2,      // "Nie prawidłowa cena, ..."
    QuantityInvalid = 3,   // "Nie prawidłowa ilość, ..."
    NameMissing = 4,       // "Podaj nazwę klienta"
    AddressMissing = 5,    // "Podaj adres"
    PostcodeMissing = 6,   // "Podaj kod pocztowy"
    CityMissing = 7,       // "Podaj miasto"
    FirstLineUnnamed = 8,  // "Musisz dodać chociasz jedną pozycje do rachunku"
    NipMissing = 9,        // "Podaj NIP"
    EntryNameMissing = 20, // "Podaj nazwę"
    BackupCreated = 30,    // "Kopia bezpieczeństwa została pomyślnie utworzona"
    RegisterMissing = 40,  // "Należy wskazać rejestr, ..."
};

// The informational catalogue, shown in the message dialog in mode "info".
enum class Notice : int {
    BankAccountNameTaken = 5,    // "Konto bankowe o nazwie ... już istnieje."
    VersionCheckFailed = 20,     // "Błąd połączenia - ..."
    VersionIsNewest = 21,        // "Operacja sprawdzania wersji zakończona sukcesem."
    CompanyDataNeeded = 23,      // "W celu rozpoczęcia pracy ... Dane firmy ..."
    LogoTooLarge = 24,           // "Twoje logo nie zostało wczytane ..."
    DocumentWithoutLines = 61,   // "Aby zapisać dokument należy dodać ... pozycję."
    RoundingAdvice = 70,         // "Jeżeli nie masz potrzeby zaokrąglania ..."
    CorrectionExists = 80,       // "Do tego rachunku została już wystawiona korekta ..."
    CorrectionOfBillOnly = 81,   // "Rachunek korygujący można wystawić tylko do Rachunku."
    ImportMandatoryFields = 200, // "Należy wybrać pola obowiązkowe do importu ..."
};

// The question catalogue, shown in the message dialog in mode "tak/nie".
enum class Question : int {
    SaveWithInvalidNip = 1,    // "Niepoprawny NIP ... Czy zapisać ...?"
    PrintSavedBill = 2,        // "Rachunek został zapisany ... wydrukować?"
    RoundingChangeRisk = 4,    // "UWAGA!!! Zmiana zaokrąglania cen ..."
    ProFormaAlreadyBilled = 5, // "Do tej proformy jest utworzony Rachunek ..."
    RestoreBackup = 10,        // "Czy na pewno chcesz wczytać kopię ...?"
};

} // namespace kw

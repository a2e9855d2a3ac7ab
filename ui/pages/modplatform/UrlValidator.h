#pragma once

#include <QValidator>

// Guards the import address field: an absolute address, or the path of an existing file or
// folder, is acceptable; anything else may still become one while the user types.
class UrlValidator : public QValidator {
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override;
};

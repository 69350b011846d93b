#pragma once

#include <map>
#include <string>

namespace orvia::companion {

// What the panel's form shows. Texts are as the user typed them (or empty);
// the page escapes every one. Passwords and keys are never put back.
struct PanelForm {
    std::string code;
    std::string token; // the anti-forgery token of this form
    std::string type = "xtream";
    std::string name;
    std::string url;
    std::string username;
    std::string notice; // a message above the fields, e.g. a wrong key
    std::map<std::string, std::string> fieldErrors; // field name -> message under it
};

std::string formPage(const PanelForm& form);
// The page after a playlist was added: its name and kind, never its password.
std::string successPage(const std::string& code, const std::string& name, const std::string& type);
// A short page with a heading and a message, e.g. for an unknown device code.
// A non-empty code adds a link back to that device's form.
std::string noticePage(const std::string& heading, const std::string& message, const std::string& code = {});

} // namespace orvia::companion

/*
 * Builds the panel's HTML pages as strings, with no script and no outside resources. Small helpers
 * each return a fragment, the three page functions join the fragments into a body, and document()
 * wraps that body with the head and the inlined styles. Escaping happens where a value enters a
 * fragment, not at the end, so document() takes its input as finished markup. The form's element
 * ids and order are tied to the selectors in the style sheet.
 */
#include "panel_page.h"

#include "html.h"

namespace orvia::companion {

namespace {

// Dark, one column, large touch targets. The type choice switches the
// address label and the Xtream-only fields with CSS alone (no script).
constexpr const char* styleSheet = R"css(
:root{color-scheme:dark}
*{box-sizing:border-box}
body{margin:0;background:#0f1115;color:#e9eaee;font:16px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif}
main{max-width:460px;margin:0 auto;padding:28px 16px 40px}
.brand{color:#f5a623;font-weight:700;letter-spacing:.5px;font-size:15px;margin:0 0 6px}
h1{font-size:24px;margin:0 0 6px}
.lead{color:#9aa0ab;margin:0 0 20px}
.card{background:#181b21;border:1px solid #2a2f38;border-radius:14px;padding:18px}
.device{display:flex;justify-content:space-between;align-items:baseline;gap:12px;padding-bottom:4px}
.device span{font-size:12px;color:#9aa0ab;letter-spacing:1px}
.device b{font-family:ui-monospace,"DejaVu Sans Mono",monospace;font-size:20px;letter-spacing:2px;overflow-wrap:anywhere}
label{display:block;font-size:14px;color:#b8bdc7;margin:16px 0 6px}
input[type=text],input[type=password]{width:100%;padding:12px;border-radius:10px;border:1px solid #333a45;background:#0f1115;color:#fff;font-size:16px}
input[type=text]:focus,input[type=password]:focus{outline:2px solid #f5a623;border-color:transparent}
#key{font-family:ui-monospace,"DejaVu Sans Mono",monospace;letter-spacing:4px;font-size:20px;color:#f5a623}
.type{position:absolute;opacity:0;width:1px;height:1px}
.types{display:flex;gap:8px;margin-top:18px}
.types label{flex:1;margin:0;text-align:center;padding:11px 8px;border:1px solid #333a45;border-radius:10px;cursor:pointer;color:#e9eaee}
#type-xtream:checked~.types [for=type-xtream],#type-m3u:checked~.types [for=type-m3u]{background:#f5a623;border-color:#f5a623;color:#111;font-weight:600}
.type:focus-visible~.types{outline:2px solid #f5a623;outline-offset:3px;border-radius:10px}
#type-m3u:checked~.fields .xtream,#type-xtream:checked~.fields .m3u{display:none}
.error{color:#ff6b6b;font-size:14px;margin:6px 0 0}
.notice{background:#3a1d1f;border:1px solid #7a2e33;color:#ffc2c2;padding:12px;border-radius:10px;margin:0 0 14px}
.ok{background:#163322;border:1px solid #2f7a4a;color:#c9f2d6;padding:12px;border-radius:10px;margin:0 0 14px}
button{width:100%;margin-top:22px;padding:14px;border:0;border-radius:12px;background:#f5a623;color:#111;font-weight:700;font-size:17px;cursor:pointer}
button:focus-visible{outline:2px solid #fff;outline-offset:2px}
.small{color:#7d8390;font-size:12px;margin-top:20px}
a{color:#f5a623}
.name{font-weight:600;overflow-wrap:anywhere}
.kind{color:#9aa0ab;font-size:14px}
)css";

// Appended to the form page without escaping, so the text must stay free of HTML special
// characters.
constexpr const char* disclaimer
    = "Orvia yalnızca bir medya oynatıcıdır; içerik sağlamaz veya satmaz. Yalnızca "
      "erişim hakkına sahip olduğunuz içerikleri ekleyin.";

// body is inserted as it is: a caller must already have escaped any outside text in it, since
// escaping here would destroy the markup around that text.
std::string document(const std::string& body)
{
    std::string page = "<!doctype html>\n<html lang=\"tr\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
                       "<title>Orvia · Playlist ekle</title><style>";
    page += styleSheet;
    page += "</style></head><body><main><p class=\"brand\">ORVIA</p>";
    page += body;
    page += "</main></body></html>\n";
    return page;
}

// The code is encoded for the URL only. The result still has to pass through htmlEscape before it
// goes into an href, as both callers do.
std::string formLink(const std::string& code)
{
    return "/aktivasyon?code=" + queryComponent(code);
}

// Returns empty text for a field without an error, so formPage can append the result
// unconditionally. field goes into the id unescaped ("url" gives "url-error") and must therefore
// be a fixed name from the code; only the message is escaped.
std::string fieldError(const PanelForm& form, const std::string& field)
{
    const auto found = form.fieldErrors.find(field);
    if (found == form.fieldErrors.end())
        return {};
    return "<p class=\"error\" id=\"" + field + "-error\">" + htmlEscape(found->second) + "</p>";
}

// id doubles as the name the browser posts and as the target of the label's for attribute, so
// renaming it changes both. Only value is escaped; id and extra are written as markup and must
// come from the code, not from user input.
std::string textInput(const std::string& id, const std::string& value, const std::string& extra)
{
    return "<input type=\"text\" id=\"" + id + "\" name=\"" + id + "\" value=\"" + htmlEscape(value) + "\" "
        + extra + ">";
}

// The id built here, such as type-m3u, is what the labels and the :checked selectors refer to. A
// radio is checked only if chosen matches its type exactly, which is why formPage first reduces
// the type to one of the two.
std::string typeRadio(const std::string& type, const std::string& chosen)
{
    return "<input class=\"type\" type=\"radio\" name=\"type\" id=\"type-" + type + "\" value=\"" + type
        + "\"" + (type == chosen ? " checked" : "") + ">";
}

} // namespace

// Serves both for a blank form and for one shown again after errors: texts the user typed return
// to their inputs, while the key and the password have to be typed again.
std::string formPage(const PanelForm& form)
{
    // Anything but m3u shows the Xtream fields, as the app's form starts with Xtream.
    const std::string chosen = form.type == "m3u" ? "m3u" : "xtream";
    // Keys, addresses and user names must arrive letter for letter, so phone keyboards are asked
    // not to capitalise or correct them.
    const std::string noFix
        = "autocomplete=\"off\" autocapitalize=\"off\" autocorrect=\"off\" spellcheck=\"false\"";
    std::string body
        = "<h1>Playlist ekle</h1><p class=\"lead\">Uygulamadaki ekranda görünen cihaz anahtarını "
          "gir ve playlistini ekle.</p>";
    body += "<form class=\"card\" method=\"post\" action=\"/aktivasyon\" autocomplete=\"off\">";
    // The form's action carries no query, so the code has to travel as a hidden field. The copy
    // shown further down is plain text and is not submitted.
    body += "<input type=\"hidden\" name=\"code\" value=\"" + htmlEscape(form.code) + "\">";
    body += "<input type=\"hidden\" name=\"csrf\" value=\"" + htmlEscape(form.token) + "\">";
    if (!form.notice.empty())
        body += "<p class=\"notice\" role=\"alert\" id=\"notice\">" + htmlEscape(form.notice) + "</p>";
    body += "<div class=\"device\"><span>CIHAZ ID</span><b id=\"device-code\">" + htmlEscape(form.code)
        + "</b></div>";
    body += "<label for=\"key\">Cihaz anahtarı</label>";
    // Written out by hand because textInput always adds a value attribute, and this input must not
    // carry one.
    body += "<input type=\"text\" id=\"key\" name=\"key\" inputmode=\"numeric\" required " + noFix + ">";
    body += fieldError(form, "key");
    // The radios must stay before .types and .fields and share their parent: the ~ selector
    // reaches only later siblings. Inside a wrapper of their own they would no longer mark the
    // chosen type or hide the other type's fields.
    body += typeRadio("xtream", chosen) + typeRadio("m3u", chosen);
    body += "<div class=\"types\"><label for=\"type-xtream\">Xtream Codes</label>"
            "<label for=\"type-m3u\">M3U URL</label></div>";
    body += fieldError(form, "type");
    body += "<div class=\"fields\">";
    body += "<label for=\"name\">Ad (isteğe bağlı)</label>"
        + textInput("name", form.name, "autocomplete=\"off\"");
    body += fieldError(form, "name");
    // Both captions are always in the page; the checked radio decides which one the style sheet
    // hides.
    body += "<label for=\"url\"><span class=\"xtream\">Sunucu adresi</span><span class=\"m3u\">M3U "
            "adresi</span>"
            "</label>"
        + textInput("url", form.url, "inputmode=\"url\" placeholder=\"http://\" required " + noFix);
    body += fieldError(form, "url");
    // These inputs are not marked required. For an m3u playlist they are hidden but still part of
    // the form, and a browser would refuse to submit it over an empty required field it cannot
    // show. Text typed before switching to M3U is still posted.
    body += "<div class=\"xtream\"><label for=\"username\">Kullanıcı adı</label>"
        + textInput("username", form.username, noFix) + fieldError(form, "username");
    body += "<label for=\"password\">Şifre</label><input type=\"password\" id=\"password\" name=\"password\" "
            "autocomplete=\"new-password\" autocapitalize=\"off\" spellcheck=\"false\">"
        + fieldError(form, "password") + "</div>";
    body += "</div><button type=\"submit\">Ekle</button></form>";
    body += "<p class=\"small\">" + std::string(disclaimer) + "</p>";
    return document(body);
}

// Both name and type come from the caller, but only name is printed. type just selects a fixed
// label, with any value other than "m3u" shown as Xtream.
std::string successPage(const std::string& code, const std::string& name, const std::string& type)
{
    std::string body = "<h1>Playlist eklendi</h1>";
    body += "<p class=\"ok\" id=\"result\" role=\"status\">Playlist eklendi. Orvia birkaç saniye içinde "
            "güncellenir.</p>";
    body += "<div class=\"card\"><div class=\"name\" id=\"playlist-name\">" + htmlEscape(name)
        + "</div><div class=\"kind\">" + (type == "m3u" ? "M3U" : "Xtream") + "</div></div>";
    // Two encodings for two layers: the code A&B first becomes A%26B for the query, then the whole
    // link is escaped for the attribute.
    body += "<p><a href=\"" + htmlEscape(formLink(code)) + "\">Başka bir playlist ekle</a></p>";
    return document(body);
}

// heading and message are plain text; markup in them would appear literally on the page.
std::string noticePage(const std::string& heading, const std::string& message, const std::string& code)
{
    std::string body = "<h1>" + htmlEscape(heading) + "</h1>";
    body += "<p class=\"notice\" role=\"alert\" id=\"notice\">" + htmlEscape(message) + "</p>";
    if (!code.empty())
        body += "<p><a href=\"" + htmlEscape(formLink(code)) + "\">Forma dön</a></p>";
    return document(body);
}

} // namespace orvia::companion

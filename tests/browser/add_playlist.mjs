// Adds an M3U playlist through the companion service's web panel in headless
// Chromium, as a user on a phone would.
//
//     node add_playlist.mjs <panel URL> <device key> <M3U URL> [name]
//
// Exits 0 when the panel confirmed the playlist. ORVIA_SCREENSHOT_DIR, when
// set, receives panel-form.png, panel-wrong-key.png and panel-added.png.
import { chromium } from 'playwright-core';
import path from 'node:path';

const [panelUrl, deviceKey, m3uUrl, name = '<script>alert("x")</script> Haber & Spor'] = process.argv.slice(2);
if (!panelUrl || !deviceKey || !m3uUrl) {
    console.error('usage: node add_playlist.mjs <panel URL> <device key> <M3U URL> [name]');
    process.exit(2);
}
const executablePath = process.env.ORVIA_CHROMIUM || '/usr/bin/chromium';
const screenshotDir = process.env.ORVIA_SCREENSHOT_DIR;
const successText = 'Playlist eklendi. Orvia birkaç saniye içinde güncellenir.';

function check(condition, message) {
    if (!condition)
        throw new Error(message);
}

async function shoot(page, file) {
    if (screenshotDir)
        await page.screenshot({ path: path.join(screenshotDir, file), fullPage: true });
}

// Chromium's sandbox refuses to start as root (CI runs as root).
const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
const browser = await chromium.launch({ executablePath, headless: true, args });
try {
    const context = await browser.newContext({
        viewport: { width: 390, height: 844 },
        deviceScaleFactor: 2,
        isMobile: true,
        hasTouch: true,
        locale: 'tr-TR',
    });
    const page = await context.newPage();
    const dialogs = [];
    page.on('dialog', async (dialog) => {
        dialogs.push(dialog.message());
        await dialog.dismiss();
    });
    const scriptErrors = [];
    page.on('pageerror', (error) => scriptErrors.push(error.message));

    const opened = await page.goto(panelUrl);
    check(opened.status() === 200, `the panel answered ${opened.status()}`);
    check((await page.title()) === 'Orvia · Playlist ekle', `unexpected title "${await page.title()}"`);
    await shoot(page, 'panel-form.png');

    // Choosing M3U swaps the address label and hides the account fields.
    await page.getByText('M3U URL', { exact: true }).click();
    check(await page.getByText('M3U adresi', { exact: true }).isVisible(), 'no "M3U adresi" label after choosing M3U');
    check(!(await page.locator('#username').isVisible()), 'the user name field is still shown for M3U');

    // A wrong key first: refused with a message, the typed texts kept.
    const wrongKey = deviceKey === '000000' ? '111111' : '000000';
    await page.getByLabel('Cihaz anahtarı').fill(wrongKey);
    await page.getByLabel('Ad (isteğe bağlı)').fill(name);
    await page.getByLabel('M3U adresi').fill(m3uUrl);
    const refused = await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Ekle' }).click()]);
    check(refused[0].status() === 403, `a wrong key answered ${refused[0].status()}`);
    check((await page.locator('#notice').textContent()).startsWith('Cihaz anahtarı hatalı.'), 'no wrong-key message');
    check((await page.getByLabel('Ad (isteğe bağlı)').inputValue()) === name, 'the typed name was not kept');
    await shoot(page, 'panel-wrong-key.png');

    await page.getByLabel('Cihaz anahtarı').fill(deviceKey);
    check(await page.locator('#type-m3u').isChecked(), 'the chosen type was not kept');
    const added = await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Ekle' }).click()]);
    check(added[0].status() === 200, `adding answered ${added[0].status()}: ${await page.locator('body').innerText()}`);
    check((await page.locator('#result').textContent()) === successText, 'no success message');
    // The name is shown as typed, as text: its script tag never became an element.
    check((await page.locator('#playlist-name').textContent()) === name.trim(), 'the name is not shown literally');
    check((await page.locator('script').count()) === 0, 'the page holds a script element');
    check(dialogs.length === 0 && scriptErrors.length === 0, `script ran: ${dialogs.concat(scriptErrors).join('; ')}`);
    await shoot(page, 'panel-added.png');
    console.log('panel: playlist added');
} catch (error) {
    console.error(`panel: ${error.message}`);
    process.exitCode = 1;
} finally {
    await browser.close();
}

// Every text that the page and the game's web back end show the player, in
// English and Chinese: the one table. The loader and offline.js take their
// words from here, and the back end names a text by its key (it calls the
// loader's pageFail and pageNotice with one), so that nothing the
// player reads is spelled anywhere else.
//
// The language is chosen as the game chooses its own: the first of the
// browser's preferred languages (what SDL reports as the preferred locale),
// its leading letters in lower case; "zh" reads Chinese, anything else
// English. So the page and the game always speak the same language.
'use strict';

window.pelmoraTexts = (function () {
  var table = {
    en: {
      'no-wasm': 'This browser cannot run Pelmora: it has no WebAssembly. Please open the page in a current ' +
                 'browser (Chrome, Firefox, Safari or Edge).',
      'too-old': 'This browser is too old to run Pelmora. Please open the page in a current browser.',
      'needs-network': 'Pelmora needs the network once to get its pictures. Connect to the internet and try again.',
      'pictures-need-network': 'The pictures of this level are not on this device yet, and they need the network ' +
                               'to come. Connect to the internet and try again.',
      'file-missing': 'A file of the game is missing on the server.',
      'file-failed': 'A file of the game could not be loaded. Check the connection and try again.',
      'file-damaged': 'A file of the game arrived damaged. Please try again.',
      'stopped-starting': 'The game stopped while starting.',
      'stopped': 'The game stopped.',
      'launch-failed': 'The game could not start.',
      'settings-not-kept': 'Settings will not be kept in this browser.',
      'settings-not-saved': 'Settings could not be saved; they are tried again at the next change.',
      'try-again': 'Try again',
    },
    zh: {
      'no-wasm': '这个浏览器无法运行 Pelmora：它不支持 WebAssembly。请用较新的浏览器（Chrome、Firefox、Safari 或 ' +
                 'Edge）打开这个页面。',
      'too-old': '这个浏览器太旧，无法运行 Pelmora。请用较新的浏览器打开这个页面。',
      'needs-network': 'Pelmora 需要联网一次来下载图片。请连接网络后重试。',
      'pictures-need-network': '这一关的图片还没有下载到这台设备上，需要联网才能下载。请连接网络后重试。',
      'file-missing': '服务器上缺少游戏的一个文件。',
      'file-failed': '游戏的一个文件无法载入。请检查网络连接后重试。',
      'file-damaged': '游戏的一个文件在传输中损坏了。请重试。',
      'stopped-starting': '游戏在启动时停止了。',
      'stopped': '游戏停止了。',
      'launch-failed': '游戏无法启动。',
      'settings-not-kept': '这个浏览器不会保存设置。',
      'settings-not-saved': '设置没能保存，下次更改时会再试一次。',
      'try-again': '重试',
    },
  };

  function preferredLanguage() {
    var first = (navigator.languages && navigator.languages[0]) || navigator.language || '';
    var letters = /^[A-Za-z]+/.exec(first);
    return letters ? letters[0].toLowerCase() : '';
  }
  var language = preferredLanguage() === 'zh' ? 'zh' : 'en';
  document.documentElement.lang = language === 'zh' ? 'zh-CN' : 'en';

  // The text of `key` in the player's language; the key itself for a text
  // the table does not have (a newer back end than page), so that something
  // is said all the same.
  function say(key) {
    var mine = table[language];
    if (Object.prototype.hasOwnProperty.call(mine, key)) return mine[key];
    if (Object.prototype.hasOwnProperty.call(table.en, key)) return table.en[key];
    return String(key);
  }

  return { language: language, say: say, table: table };
})();

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>AboutPage</name>
    <message>
        <source>About</source>
        <translation>關於</translation>
    </message>
    <message>
        <source>Connect your music</source>
        <translation>連接你的音樂</translation>
    </message>
    <message>
        <source>Current Version</source>
        <translation>當前版本</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>檢查更新</translation>
    </message>
    <message>
        <source>New version available</source>
        <translation>發現新版本</translation>
    </message>
    <message>
        <source>Already the latest version</source>
        <translation>已是最新版本</translation>
    </message>
    <message>
        <source>Developer</source>
        <translation>開發者</translation>
    </message>
    <message>
        <source>Feedback and Suggestions</source>
        <translation>意見與建議</translation>
    </message>
    <message>
        <source>Official Website</source>
        <translation>官方網站</translation>
    </message>
    <message>
        <source>Already in developer mode</source>
        <translation>已處於開發者模式</translation>
    </message>
    <message numerus="yes">
        <source>Tap %n more times to enter developer mode</source>
        <translation>
            <numerusform>還需點擊 %n 次進入開發者模式</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AddToPlaylistDialog</name>
    <message>
        <source>Add</source>
        <translation>添加到</translation>
    </message>
    <message>
        <source>Create Playlist</source>
        <translation>創建歌單</translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation>我喜歡的</translation>
    </message>
    <message numerus="yes">
        <source>%n songs</source>
        <translation>
            <numerusform>%n 首歌曲</numerusform>
        </translation>
    </message>
    <message>
        <source>Skip Duplicate Songs</source>
        <translation>跳過重複歌曲</translation>
    </message>
</context>
<context>
    <name>AlbumsPage</name>
    <message>
        <source>Album</source>
        <translation>專輯</translation>
    </message>
    <message>
        <source>Unknown Genre</source>
        <translation>Unknown Genre</translation>
    </message>
    <message>
        <source>Search Album/Artist</source>
        <translation>搜索專輯/歌手</translation>
    </message>
    <message>
        <source>Sort Method</source>
        <translation>排序方式</translation>
    </message>
    <message>
        <source>Please Select Sorting Method</source>
        <translation>請選擇排序方式</translation>
    </message>
    <message>
        <source>Sort by Release Date</source>
        <translation>按發行時間排序</translation>
    </message>
    <message>
        <source>Sort by Release Date Descending</source>
        <translation>按發行時間倒序</translation>
    </message>
    <message>
        <source>Filter by Album Type</source>
        <translation>按專輯類型篩選</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>現場</translation>
    </message>
    <message>
        <source>Single &amp; EP</source>
        <translation>單曲和 EP</translation>
    </message>
    <message>
        <source>Compilation</source>
        <translation>合輯</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Add to Queue</source>
        <translation>添加到播放隊列</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下載</translation>
    </message>
</context>
<context>
    <name>AlbumsPageRules</name>
    <message>
        <source>Filter by Album Type</source>
        <translation>按專輯類型篩選</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
</context>
<context>
    <name>AppMenuBar</name>
    <message>
        <source>Tonvale</source>
        <translation>Tonvale</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>關閉窗口</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Play Control</source>
        <translation>播放控制</translation>
    </message>
    <message>
        <source>Play/Pause</source>
        <translation>播放/暫停</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>上一首</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一首</translation>
    </message>
    <message>
        <source>Volume Up</source>
        <translation>音量加</translation>
    </message>
    <message>
        <source>Volume Down</source>
        <translation>音量減</translation>
    </message>
    <message>
        <source>Like Song</source>
        <translation>喜歡歌曲</translation>
    </message>
    <message>
        <source>Play Mode</source>
        <translation>播放模式</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>窗口</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>縮放</translation>
    </message>
    <message>
        <source>Toggle Full Screen</source>
        <translation>切換全螢幕</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>幫助</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>常見問題</translation>
    </message>
    <message>
        <source>Official Website</source>
        <translation>官網</translation>
    </message>
    <message>
        <source>Feedback and Suggestions</source>
        <translation>反饋與建議</translation>
    </message>
</context>
<context>
    <name>ArtistAlbumsTab</name>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>暫無數據</translation>
    </message>
</context>
<context>
    <name>ArtistInfoController</name>
    <message>
        <source>Operation failed</source>
        <translation>操作失敗</translation>
    </message>
    <message>
        <source>Successfully removed</source>
        <translation>取消收藏成功</translation>
    </message>
    <message>
        <source>Added to favorites successfully</source>
        <translation>收藏成功</translation>
    </message>
    <message>
        <source>Match Success</source>
        <translation>匹配成功</translation>
    </message>
    <message>
        <source>Match Failed</source>
        <translation>匹配失敗</translation>
    </message>
</context>
<context>
    <name>ArtistInfoPage</name>
    <message>
        <source>Artist</source>
        <translation>歌手</translation>
    </message>
    <message>
        <source>Songs</source>
        <translation>歌曲</translation>
    </message>
    <message>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>Remove from Favorites</source>
        <translation>取消收藏</translation>
    </message>
    <message>
        <source>Add to Favorites</source>
        <translation>收藏</translation>
    </message>
    <message>
        <source>Auto Match</source>
        <translation>自動匹配</translation>
    </message>
    <message>
        <source>Unorganized Songs Detection</source>
        <translation>未整理歌曲檢測</translation>
    </message>
    <message>
        <source>Albums</source>
        <translation>專輯</translation>
    </message>
    <message>
        <source>Similar</source>
        <translation>相似歌手</translation>
    </message>
    <message>
        <source>Duplicate Song Detection</source>
        <translation>重複歌曲檢測</translation>
    </message>
</context>
<context>
    <name>ArtistSongsTab</name>
    <message>
        <source>Load Error</source>
        <translation>加載失敗</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>暫無數據</translation>
    </message>
    <message>
        <source>Play All</source>
        <translation>全部播放</translation>
    </message>
    <message>
        <source>Shuffle Play</source>
        <translation>隨機播放</translation>
    </message>
</context>
<context>
    <name>ArtistsPage</name>
    <message>
        <source>Artists</source>
        <translation>歌手列表</translation>
    </message>
    <message>
        <source>Album Artist</source>
        <translation>專輯藝術家</translation>
    </message>
    <message>
        <source>GridView</source>
        <translation>GridView</translation>
    </message>
    <message>
        <source>ListView</source>
        <translation>ListView</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message numerus="yes">
        <source>%n songs</source>
        <translation>
            <numerusform>%n 首歌曲</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AudioHandler</name>
    <message>
        <source>Tonvale</source>
        <translation>Tonvale</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>正在播放</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>已暫停</translation>
    </message>
</context>
<context>
    <name>AudioQuality</name>
    <message>
        <source>Lossless (No transcoding)</source>
        <translation>無損（不轉碼）</translation>
    </message>
    <message>
        <source>Very High (320K)</source>
        <translation>極高（320K）</translation>
    </message>
    <message>
        <source>Standard (192K)</source>
        <translation>標準（192K）</translation>
    </message>
    <message>
        <source>Low (128K)</source>
        <translation>較低（128K）</translation>
    </message>
    <message>
        <source>High (256K)</source>
        <translation>較高（256K）</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>標準</translation>
    </message>
</context>
<context>
    <name>AutoDownloadPage</name>
    <message>
        <source>Download When Launched</source>
        <translation>啟動時下載</translation>
    </message>
    <message>
        <source>Playlist</source>
        <translation>歌單</translation>
    </message>
    <message>
        <source>After the application starts, if it is on a Wi-Fi network, it will automatically download the songs in the playlist.</source>
        <translation>應用啟動後，如果處於 Wi-Fi 網路，將自動下載歌單中的歌曲。</translation>
    </message>
    <message>
        <source>Download Audio Quality</source>
        <translation>下載音質</translation>
    </message>
    <message>
        <source>Favorite Songs</source>
        <translation>我喜歡的音樂</translation>
    </message>
    <message>
        <source>Frequently Played</source>
        <translation>最常播放</translation>
    </message>
</context>
<context>
    <name>AutoPlayDialog</name>
    <message>
        <source>Auto Play</source>
        <translation>自動播放</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>BackgroundTask</name>
    <message>
        <source>Connecting to the server</source>
        <translation>正在連接伺服器</translation>
    </message>
    <message>
        <source>Loading data...</source>
        <translation>加載數據中...</translation>
    </message>
    <message>
        <source>Getting song...</source>
        <translation>獲取歌曲中...</translation>
    </message>
    <message>
        <source>Getting album...</source>
        <translation>獲取專輯中...</translation>
    </message>
    <message>
        <source>Getting artist...</source>
        <translation>獲取歌手中...</translation>
    </message>
    <message>
        <source>Audio download task</source>
        <translation>音頻下載任務</translation>
    </message>
    <message>
        <source>Syncing song data (%1)</source>
        <translation>同步歌曲數據中 (%1)</translation>
    </message>
    <message>
        <source>Syncing album data (%1)</source>
        <translation>同步專輯數據中 (%1)</translation>
    </message>
    <message>
        <source>Syncing artist data (%1)</source>
        <translation>同步歌手數據中 (%1)</translation>
    </message>
    <message>
        <source>Not started downloading</source>
        <translation>等待下載</translation>
    </message>
    <message>
        <source>Task %1</source>
        <translation>任務 %1</translation>
    </message>
    <message>
        <source>Cancel Current Tasks</source>
        <translation>取消當前任務</translation>
    </message>
    <message>
        <source>Could not connect to the server. Choose another server or check the settings.</source>
        <translation>無法連接伺服器，請切換伺服器或檢查設定。</translation>
    </message>
    <message numerus="yes">
        <source>Downloading %n songs</source>
        <translation>
            <numerusform>正在下載 %n 首歌曲</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>BackgroundTaskPanel</name>
    <message>
        <source>Background Task</source>
        <translation>後台任務</translation>
    </message>
</context>
<context>
    <name>ConnectPage</name>
    <message>
        <source>Privacy Policy</source>
        <translation>隱私權政策</translation>
    </message>
    <message>
        <source>Tonvale keeps the addresses, user names and library data of your servers on this computer; passwords and tokens go to the system keychain. Nothing is sent anywhere but to the servers you add.</source>
        <translation>Tonvale 將伺服器的地址、使用者名稱和音樂庫資料保存在本機；密碼和權杖保存在系統鑰匙圈中。除了你新增的伺服器，不會向任何地方傳送資料。</translation>
    </message>
    <message>
        <source>Agree and Continue</source>
        <translation>同意並繼續</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Connect to</source>
        <translation>連線到</translation>
    </message>
    <message>
        <source>Or</source>
        <translation>或者</translation>
    </message>
    <message>
        <source>Add by QR Code</source>
        <translation>掃碼新增</translation>
    </message>
    <message>
        <source>TV Mode</source>
        <translation>TV 模式</translation>
    </message>
    <message>
        <source>Normal Mode</source>
        <translation>普通模式</translation>
    </message>
    <message>
        <source> enabled</source>
        <translation> 已啟用</translation>
    </message>
    <message>
        <source>Long press the confirm key to switch </source>
        <translation>長按確認鍵切換 </translation>
    </message>
</context>
<context>
    <name>ConnectionEditPage</name>
    <message>
        <source>Add failed</source>
        <translation>新增失敗</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>連線</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>新增</translation>
    </message>
</context>
<context>
    <name>ConnectionLines</name>
    <message>
        <source>Main network</source>
        <translation>主線路</translation>
    </message>
    <message>
        <source>Backup network</source>
        <translation>備用線路</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>預設</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>連線中...</translation>
    </message>
    <message>
        <source>Connect Failed</source>
        <translation>連線失敗</translation>
    </message>
</context>
<context>
    <name>ConnectionLinesPage</name>
    <message>
        <source>Connection</source>
        <translation>連線</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>新增</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>編輯</translation>
    </message>
    <message>
        <source>Online Music Quality</source>
        <translation>線上音質</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>Delete Success</source>
        <translation>刪除成功</translation>
    </message>
    <message>
        <source>Delete failed</source>
        <translation>刪除失敗</translation>
    </message>
</context>
<context>
    <name>ContextMenu</name>
    <message>
        <source>Unknown item</source>
        <translation>Unknown item</translation>
    </message>
</context>
<context>
    <name>CustomApiPage</name>
    <message>
        <source>Custom API</source>
        <translation>自訂 API</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Prefer Server API</source>
        <translation>優先使用伺服器 API</translation>
    </message>
    <message>
        <source>Only use custom API when server API has no data.</source>
        <translation>僅在伺服器 API 無資料時使用自訂 API。</translation>
    </message>
    <message>
        <source>Authentication Info</source>
        <translation>認證資訊</translation>
    </message>
    <message>
        <source>Authentication info will be sent as the Authorization header. For more info, please refer to the custom API documentation.</source>
        <translation>認證資訊將作為 Authorization 標頭傳送。更多資訊請參閱自訂 API 文件。</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>選填</translation>
    </message>
    <message>
        <source>the custom API documentation.</source>
        <translation>自訂 API 文件。</translation>
    </message>
    <message>
        <source>Lyric API</source>
        <translation>歌詞 API</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>位址</translation>
    </message>
    <message>
        <source>Last Request Info</source>
        <translation>最近請求資訊</translation>
    </message>
    <message>
        <source>Lyric Confirm API</source>
        <translation>歌詞確認 API</translation>
    </message>
    <message>
        <source>Cover API</source>
        <translation>封面 API</translation>
    </message>
    <message>
        <source>Load Album Cover</source>
        <translation>載入專輯封面</translation>
    </message>
    <message>
        <source>Load Artist Avatar</source>
        <translation>載入藝人頭像</translation>
    </message>
    <message>
        <source>Song Detail API</source>
        <translation>歌曲詳情 API</translation>
    </message>
    <message>
        <source>Path Replacement</source>
        <translation>路徑替換</translation>
    </message>
    <message>
        <source>Translation API</source>
        <translation>翻譯 API</translation>
    </message>
    <message>
        <source>Target Language</source>
        <translation>目標語言</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>類型</translation>
    </message>
    <message>
        <source>Lyric text is sent to the chosen translation service and leaves this computer.</source>
        <translation>歌詞文字會傳送到所選的翻譯服務，離開本機。</translation>
    </message>
    <message>
        <source>Base URL</source>
        <translation>基礎位址</translation>
    </message>
    <message>
        <source>Please Enter</source>
        <translation>請輸入</translation>
    </message>
    <message>
        <source>App ID</source>
        <translation>App ID</translation>
    </message>
    <message>
        <source>App Key</source>
        <translation>App Key</translation>
    </message>
    <message>
        <source>Baidu Translation requires users to apply for an APP ID on</source>
        <translation>百度翻譯需要使用者自行申請 APP ID，申請位址</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英文</translation>
    </message>
    <message>
        <source>None</source>
        <translation>無</translation>
    </message>
    <message>
        <source>Google Translate</source>
        <translation>Google 翻譯</translation>
    </message>
    <message>
        <source>Baidu Translate</source>
        <translation>百度翻譯</translation>
    </message>
    <message>
        <source>Save Success</source>
        <translation>保存成功</translation>
    </message>
    <message>
        <source>After configuration, you can jump to the corresponding webpage from the song details page.</source>
        <translation>設定後，可以從歌曲詳情頁跳轉到對應網頁。</translation>
    </message>
</context>
<context>
    <name>CustomBackgroundController</name>
    <message>
        <source>Import Failed</source>
        <translation>導入失敗</translation>
    </message>
    <message>
        <source>Save Success</source>
        <translation>保存成功</translation>
    </message>
</context>
<context>
    <name>CustomBackgroundPage</name>
    <message>
        <source>Custom Background</source>
        <translation>自訂背景</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重設</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>圖片</translation>
    </message>
    <message>
        <source>Blur Level: </source>
        <translation>模糊程度：</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>儲存</translation>
    </message>
</context>
<context>
    <name>CustomContentPage</name>
    <message>
        <source>Custom Content</source>
        <translation>自訂內容</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Lyric Ending Tips</source>
        <translation>歌詞結束提示</translation>
    </message>
    <message>
        <source>Please Enter</source>
        <translation>請輸入</translation>
    </message>
    <message>
        <source>End</source>
        <translation>結束</translation>
    </message>
    <message>
        <source>Support the following variables:</source>
        <translation>支援以下變數：</translation>
    </message>
    <message>
        <source> - Next Song Title</source>
        <translation> - 下一首歌曲標題</translation>
    </message>
    <message>
        <source> - Next Song Artist</source>
        <translation> - 下一首歌曲藝人</translation>
    </message>
    <message>
        <source> - Next Song Album</source>
        <translation> - 下一首歌曲專輯</translation>
    </message>
    <message>
        <source>List Ending Tips</source>
        <translation>列表結束提示</translation>
    </message>
    <message>
        <source>Hitokoto API</source>
        <translation>一言 API</translation>
    </message>
    <message>
        <source>After using the Hitokoto API, custom content will be invalid</source>
        <translation>使用一言 API 後，自訂內容將失效</translation>
    </message>
    <message>
        <source>API Configuration</source>
        <translation>API 設定</translation>
    </message>
    <message>
        <source>API data from </source>
        <translation>API 資料來自 </translation>
    </message>
    <message>
        <source>Hitokoto Type Selector</source>
        <translation>一言類型選擇</translation>
    </message>
    <message>
        <source>Type (Multiple Choice)</source>
        <translation>類型（多選）</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>Animation</source>
        <translation>動畫</translation>
    </message>
    <message>
        <source>Comic</source>
        <translation>漫畫</translation>
    </message>
    <message>
        <source>Game</source>
        <translation>遊戲</translation>
    </message>
    <message>
        <source>Literature</source>
        <translation>文學</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>原創</translation>
    </message>
    <message>
        <source>From Internet</source>
        <translation>來自網路</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Film and Television</source>
        <translation>影視</translation>
    </message>
    <message>
        <source>Poetry</source>
        <translation>詩詞</translation>
    </message>
    <message>
        <source>Netease Cloud</source>
        <translation>網易雲</translation>
    </message>
    <message>
        <source>Philosophy</source>
        <translation>哲學</translation>
    </message>
    <message>
        <source>Joke</source>
        <translation>抖機靈</translation>
    </message>
    <message>
        <source>Save Success</source>
        <translation>保存成功</translation>
    </message>
</context>
<context>
    <name>DataTransferPage</name>
    <message>
        <source>Send Data</source>
        <translation>發送資料</translation>
    </message>
    <message>
        <source>Receive Data</source>
        <translation>接收資料</translation>
    </message>
    <message>
        <source>Custom API</source>
        <translation>自訂 API</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>網路設定</translation>
    </message>
    <message>
        <source>Library List</source>
        <translation>資料庫列表</translation>
    </message>
    <message>
        <source>Check that %1 shows this code: %2</source>
        <translation>請確認 %1 顯示的是此驗證碼：%2</translation>
    </message>
    <message>
        <source>Proxy: %1</source>
        <translation>代理：%1</translation>
    </message>
    <message>
        <source>Proxy off (%1)</source>
        <translation>代理已關閉（%1）</translation>
    </message>
    <message>
        <source>No proxy</source>
        <translation>無代理</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>Send to %1</source>
        <translation>傳送到 %1</translation>
    </message>
    <message>
        <source>Waiting for %1 to receive...</source>
        <translation>等待 %1 接收...</translation>
    </message>
    <message>
        <source>Sent Failed</source>
        <translation>傳送失敗</translation>
    </message>
    <message>
        <source>Sent Success</source>
        <translation>傳送成功</translation>
    </message>
</context>
<context>
    <name>DeleteDuplicateFileDialog</name>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the duplicate songs of &quot;%1&quot; from the server?</source>
        <translation>確定要從伺服器刪除「%1」的重複歌曲嗎？</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Not connected to the music service</source>
        <translation>未連接到音樂服務</translation>
    </message>
</context>
<context>
    <name>DeleteFileDialog</name>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the local file: %1?</source>
        <translation>確定要刪除本地文件: %1？</translation>
    </message>
    <message>
        <source>Are you sure you want to delete %1 local files?</source>
        <translation>確定要刪除 %1 個本地文件？</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Also delete from server</source>
        <translation>同時從服務器刪除</translation>
    </message>
    <message>
        <source>Delete Success</source>
        <translation>刪除成功</translation>
    </message>
    <message>
        <source>Delete failed</source>
        <translation>刪除失敗</translation>
    </message>
</context>
<context>
    <name>DeveloperPage</name>
    <message>
        <source>Developer</source>
        <translation>開發者</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>日誌</translation>
    </message>
    <message>
        <source>Log Level</source>
        <translation>日誌級別</translation>
    </message>
    <message>
        <source>Miscellaneous</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Clear Database Cache</source>
        <translation>清除資料庫快取</translation>
    </message>
    <message>
        <source>Audio Output Device</source>
        <translation>音訊輸出裝置</translation>
    </message>
    <message>
        <source>Saved successfully, effective on next launch</source>
        <translation>儲存成功，下次啟動生效</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>The songs forget their cached and downloaded files, saved lyrics, lyric offsets and play progress, and the playlists their own order. The files stay on disk, shown as not downloaded. Continue Operation?</source>
        <translation>歌曲將不再記得已快取和已下載的檔案、儲存的歌詞、歌詞偏移和播放進度，歌單也將失去自訂順序。檔案仍留在磁碟上，並顯示為未下載。是否繼續操作？</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確認</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Operation successful</source>
        <translation>操作成功</translation>
    </message>
</context>
<context>
    <name>DownloadDialog</name>
    <message>
        <source>Download Settings</source>
        <translation>下載設定</translation>
    </message>
    <message>
        <source>Start Download</source>
        <translation>開始下載</translation>
    </message>
    <message>
        <source>Download Location</source>
        <translation>下載位置</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>更改</translation>
    </message>
    <message>
        <source>Download Quality</source>
        <translation>下載音質</translation>
    </message>
    <message>
        <source>No download location selected</source>
        <translation>未選擇下載位置</translation>
    </message>
    <message numerus="yes">
        <source>Added %n songs to download queue</source>
        <translation>
            <numerusform>共添加 %n 首歌曲到下載隊列</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DownloadManagePage</name>
    <message>
        <source>No download task</source>
        <translation>暫無下載任務</translation>
    </message>
    <message>
        <source>Server is transcoding...</source>
        <translation>服務端轉碼中……</translation>
    </message>
    <message>
        <source>Download Manage</source>
        <translation>下載管理</translation>
    </message>
    <message>
        <source>Pause All</source>
        <translation>全部暫停</translation>
    </message>
    <message>
        <source>Start All</source>
        <translation>全部開始</translation>
    </message>
    <message>
        <source>Cancel All</source>
        <translation>全部取消</translation>
    </message>
</context>
<context>
    <name>DownloadStatus</name>
    <message>
        <source>Pending</source>
        <translation>待下載</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>正在下載</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>已暫停</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>失敗</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>完成</translation>
    </message>
</context>
<context>
    <name>DuplicateDetailPage</name>
    <message>
        <source>Higher bitrate</source>
        <translation>比特率更高</translation>
    </message>
    <message>
        <source>Earlier release date</source>
        <translation>發行日期更早</translation>
    </message>
    <message>
        <source>Starred</source>
        <translation>已收藏</translation>
    </message>
    <message numerus="yes">
        <source>Added to %n playlists</source>
        <translation>
            <numerusform>已加入 %n 個歌單</numerusform>
        </translation>
    </message>
    <message>
        <source>Same as album name</source>
        <translation>與專輯名相同</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>詳情</translation>
    </message>
    <message>
        <source>After deleting the song on the server, remember to manually synchronize the application data~</source>
        <translation>刪除服務端歌曲後，記得手動同步應用數據哦～</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Add to Playlist</source>
        <translation>添加到歌單</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>Keep this one, delete the others</source>
        <translation>保留此首，刪除其他</translation>
    </message>
</context>
<context>
    <name>DuplicateGroupPage</name>
    <message>
        <source>Duplicate Song Detection</source>
        <translation>重複歌曲檢測</translation>
    </message>
</context>
<context>
    <name>EmptyStateView</name>
    <message>
        <source>It seems like aliens have been here...</source>
        <translation>外星人好像來過這裡...</translation>
    </message>
</context>
<context>
    <name>ExitSequence</name>
    <message>
        <source>Exiting app...</source>
        <translation>正在退出應用...</translation>
    </message>
</context>
<context>
    <name>FeedbackPage</name>
    <message>
        <source>Feedback and Suggestions</source>
        <translation>意見與建議</translation>
    </message>
    <message>
        <source>Latest Log</source>
        <translation>最新日誌</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>類型</translation>
    </message>
    <message>
        <source>Send by Email</source>
        <translation>透過郵件發送</translation>
    </message>
    <message>
        <source>Issue on Github</source>
        <translation>在 Github 提交問題</translation>
    </message>
    <message>
        <source>Problem Feedback</source>
        <translation>問題回饋</translation>
    </message>
    <message>
        <source>Feature Request</source>
        <translation>功能建議</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Please select feedback type</source>
        <translation>請選擇回饋類型</translation>
    </message>
    <message>
        <source>Cannot open email app</source>
        <translation>無法開啟郵件應用</translation>
    </message>
</context>
<context>
    <name>GenreDetailPage</name>
    <message>
        <source>Artists</source>
        <translation>歌手</translation>
    </message>
    <message>
        <source>Albums</source>
        <translation>專輯</translation>
    </message>
    <message>
        <source>Songs</source>
        <translation>歌曲</translation>
    </message>
    <message>
        <source>Multi Select</source>
        <translation>多選</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全選</translation>
    </message>
</context>
<context>
    <name>GenresPage</name>
    <message>
        <source>Genres</source>
        <translation>流派</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Due to server-side restrictions, you must first select a partition to display the genre list.</source>
        <translation>因伺服器端限制，需先選擇分區後才能顯示流派列表</translation>
    </message>
    <message>
        <source>Go to Settings</source>
        <translation>前往設置</translation>
    </message>
    <message>
        <source>Got it</source>
        <translation>我知道了</translation>
    </message>
</context>
<context>
    <name>GestureSettingsPage</name>
    <message>
        <source>Enhanced Gestures</source>
        <translation>增強手勢</translation>
    </message>
    <message>
        <source>Control Bar</source>
        <translation>控制欄</translation>
    </message>
    <message>
        <source>Double Tap Cover to Favorite Song</source>
        <translation>雙擊封面收藏歌曲</translation>
    </message>
    <message>
        <source>Double Tap Lyric to Toggle Translation/Next Line</source>
        <translation>雙擊歌詞切換翻譯/下一行</translation>
    </message>
    <message>
        <source>Double Tap List Icon to Jump to Playing List</source>
        <translation>雙擊列表圖示跳轉到播放列表</translation>
    </message>
</context>
<context>
    <name>Global</name>
    <message>
        <source>Re-logging in...</source>
        <translation>重新登錄中...</translation>
    </message>
</context>
<context>
    <name>HelpPage</name>
    <message>
        <source>Help</source>
        <translation>幫助</translation>
    </message>
    <message>
        <source>Sync Data</source>
        <translation>同步數據</translation>
    </message>
    <message>
        <source>MPV Configuration</source>
        <translation>MPV 配置</translation>
    </message>
    <message>
        <source>Shortcuts</source>
        <translation>快捷鍵</translation>
    </message>
    <message>
        <source>Application Language</source>
        <translation>應用語言</translation>
    </message>
    <message>
        <source>Use System Language</source>
        <translation>跟隨系統語言</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Chinese(Simplified)</source>
        <translation>簡體中文</translation>
    </message>
    <message>
        <source>Chinese(Traditional)</source>
        <translation>繁體中文</translation>
    </message>
    <message>
        <source>Spanish</source>
        <translation>Español</translation>
    </message>
    <message>
        <source>Operation Guide</source>
        <translation>使用指南</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>常見問題</translation>
    </message>
    <message>
        <source>Send Data to Another Device</source>
        <translation>傳送資料到另一台裝置</translation>
    </message>
</context>
<context>
    <name>HomeLoadingIndicator</name>
    <message>
        <source>Loading recommended data (%1)</source>
        <translation>正在載入推薦資料 (%1)</translation>
    </message>
</context>
<context>
    <name>HomePage</name>
    <message>
        <source>Suggestion</source>
        <translation>推薦</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Recently Added</source>
        <translation>最近添加</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>暫無數據</translation>
    </message>
    <message>
        <source>Daily Recommended</source>
        <translation>每日推薦</translation>
    </message>
    <message>
        <source>more</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>Recently Played</source>
        <translation>最近播放</translation>
    </message>
    <message>
        <source>Frequently Played</source>
        <translation>經常播放</translation>
    </message>
    <message>
        <source>Random Albums</source>
        <translation>隨機專輯</translation>
    </message>
    <message>
        <source>year: </source>
        <translation>年代: </translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
</context>
<context>
    <name>HomeTvPage</name>
    <message>
        <source>Daily Recommended</source>
        <translation>每日推薦</translation>
    </message>
    <message>
        <source>Favorite Songs</source>
        <translation>我喜歡的音樂</translation>
    </message>
    <message>
        <source>Local</source>
        <translation>本地音樂</translation>
    </message>
    <message>
        <source>Playlists</source>
        <translation>歌單</translation>
    </message>
    <message>
        <source>Recently Played</source>
        <translation>最近播放</translation>
    </message>
    <message>
        <source>Frequently Played</source>
        <translation>經常播放</translation>
    </message>
    <message>
        <source>Random Albums</source>
        <translation>隨機專輯</translation>
    </message>
    <message>
        <source>Created at: </source>
        <translation>創建於 </translation>
    </message>
</context>
<context>
    <name>HostQualityPage</name>
    <message>
        <source>Online Music Quality</source>
        <translation>線上音質</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>預設</translation>
    </message>
</context>
<context>
    <name>HotkeyBloc</name>
    <message>
        <source>The hotkey %1 is used by another program</source>
        <translation>熱鍵 %1 已被其他程式佔用</translation>
    </message>
    <message>
        <source>System hotkeys are not available on this desktop</source>
        <translation>此桌面不支援系統熱鍵</translation>
    </message>
</context>
<context>
    <name>HotkeysPage</name>
    <message>
        <source>Play/Pause</source>
        <translation>播放/暫停</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>空格鍵</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>上一首</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一首</translation>
    </message>
    <message>
        <source>Volume Up</source>
        <translation>音量加</translation>
    </message>
    <message>
        <source>Volume Down</source>
        <translation>音量減</translation>
    </message>
    <message>
        <source>Favorite/Unfavorite</source>
        <translation>收藏/取消收藏</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>關閉窗口</translation>
    </message>
    <message>
        <source>Mini Window</source>
        <translation>小窗模式</translation>
    </message>
    <message>
        <source>Enter Playing Page</source>
        <translation>進入播放頁面</translation>
    </message>
    <message>
        <source>Back to Previous Page</source>
        <translation>返回上級頁面</translation>
    </message>
    <message>
        <source>Enter Search Page</source>
        <translation>進入搜索頁面</translation>
    </message>
    <message>
        <source>Shortcuts</source>
        <translation>快捷鍵</translation>
    </message>
    <message>
        <source>App Shortcuts</source>
        <translation>應用內快捷鍵</translation>
    </message>
    <message>
        <source>System Hotkey</source>
        <translation>系統熱鍵</translation>
    </message>
</context>
<context>
    <name>LatestRequestPage</name>
    <message>
        <source>Latest Request</source>
        <translation>最近請求</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>重新整理</translation>
    </message>
    <message>
        <source>Request Address</source>
        <translation>請求地址</translation>
    </message>
    <message>
        <source>Request Method</source>
        <translation>請求方法</translation>
    </message>
    <message>
        <source>Request Header</source>
        <translation>請求標頭</translation>
    </message>
    <message>
        <source>Response Code</source>
        <translation>回應碼</translation>
    </message>
    <message>
        <source>Response Header</source>
        <translation>回應標頭</translation>
    </message>
    <message>
        <source>Response Body</source>
        <translation>回應內容</translation>
    </message>
</context>
<context>
    <name>LibraryAliasPage</name>
    <message>
        <source>Alias</source>
        <translation>別名</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
</context>
<context>
    <name>LibraryInfoPage</name>
    <message>
        <source>Library List</source>
        <translation>資料庫列表</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Songs</source>
        <translation>歌曲</translation>
    </message>
    <message>
        <source>Use This Library</source>
        <translation>使用此資料庫</translation>
    </message>
    <message>
        <source>User Settings</source>
        <translation>用戶設置</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>用戶名</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密碼</translation>
    </message>
    <message>
        <source>Library Management</source>
        <translation>資料庫管理</translation>
    </message>
    <message>
        <source>Cancel Sync</source>
        <translation>取消同步</translation>
    </message>
    <message>
        <source>Sync Now</source>
        <translation>立即同步</translation>
    </message>
    <message>
        <source>Direct Mode</source>
        <translation>直連模式</translation>
    </message>
    <message>
        <source>Current Section</source>
        <translation>當前分區</translation>
    </message>
    <message>
        <source>Alias</source>
        <translation>別名</translation>
    </message>
    <message>
        <source>Server URLs</source>
        <translation>連接線路</translation>
    </message>
    <message>
        <source>Delete Library</source>
        <translation>刪除資料庫</translation>
    </message>
    <message>
        <source>Library</source>
        <translation>資料庫</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>Not Set</source>
        <translation>未設置</translation>
    </message>
    <message>
        <source>All Sections</source>
        <translation>全部分區</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Need to sync data now?</source>
        <translation>是否需要立即同步數據？</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Do you want to return to the homepage?</source>
        <translation>是否返回首頁？</translation>
    </message>
    <message>
        <source>Delete failed</source>
        <translation>刪除失敗</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Are you sure you want to Delete this Library?</source>
        <translation>確定要刪除此資料庫嗎？</translation>
    </message>
    <message>
        <source>Save Success</source>
        <translation>保存成功</translation>
    </message>
    <message>
        <source>Wrong password</source>
        <translation>密碼錯誤</translation>
    </message>
    <message>
        <source>Albums</source>
        <translation>專輯</translation>
    </message>
    <message>
        <source>Artists</source>
        <translation>歌手</translation>
    </message>
    <message>
        <source>Playlists</source>
        <translation>歌單</translation>
    </message>
    <message>
        <source>Temporarily Unavailable</source>
        <translation>暫不可用</translation>
    </message>
</context>
<context>
    <name>LibraryListPage</name>
    <message>
        <source>Library List</source>
        <translation>資料庫列表</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Using</source>
        <translation>使用中</translation>
    </message>
</context>
<context>
    <name>LibraryPasswordPage</name>
    <message>
        <source>Password</source>
        <translation>密碼</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>新密碼</translation>
    </message>
    <message>
        <source>Change the login password saved by the application</source>
        <translation>調整應用保存的登錄密碼</translation>
    </message>
</context>
<context>
    <name>LoadMoreFooter</name>
    <message>
        <source>No more data</source>
        <translation>到底啦</translation>
    </message>
    <message>
        <source>Load Error</source>
        <translation>加載失敗</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>加載中...</translation>
    </message>
</context>
<context>
    <name>LogViewerPage</name>
    <message>
        <source>Latest Log</source>
        <translation>最新日誌</translation>
    </message>
    <message>
        <source>No log file</source>
        <translation>沒有日誌檔案</translation>
    </message>
</context>
<context>
    <name>LoginBloc</name>
    <message>
        <source>Wrong username or password</source>
        <translation>使用者名稱或密碼錯誤</translation>
    </message>
    <message>
        <source>Invalid username or password</source>
        <translation>使用者名稱或密碼無效</translation>
    </message>
    <message>
        <source>Response parse error</source>
        <translation>回應解析錯誤</translation>
    </message>
    <message>
        <source>Server error</source>
        <translation>伺服器錯誤</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>未知錯誤</translation>
    </message>
    <message>
        <source>Missing parameter</source>
        <translation>缺少參數</translation>
    </message>
    <message>
        <source>Client version too low</source>
        <translation>用戶端版本過低</translation>
    </message>
    <message>
        <source>Server version too low</source>
        <translation>伺服器版本過低</translation>
    </message>
    <message>
        <source>Unsupported authentication method</source>
        <translation>不支援的驗證方式</translation>
    </message>
    <message>
        <source>Insufficient permissions</source>
        <translation>權限不足</translation>
    </message>
    <message>
        <source>Trial expired</source>
        <translation>試用期已過</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>未找到</translation>
    </message>
    <message>
        <source>Two-factor authentication required</source>
        <translation>需要兩步驟驗證</translation>
    </message>
</context>
<context>
    <name>LoginForm</name>
    <message>
        <source>Login</source>
        <translation>登入</translation>
    </message>
    <message>
        <source>Host Address</source>
        <translation>主機地址</translation>
    </message>
    <message>
        <source>Address or QuickConnect ID</source>
        <translation>地址或 QuickConnect ID</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>使用者名稱</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密碼</translation>
    </message>
    <message>
        <source>Direct mode will bypass the data synchronization process between the application and the server, directly using data from the server. This can be useful when the music library is large, but some functions may be limited.</source>
        <translation>直連模式將跳過應用程式與伺服器之間的資料同步，直接使用伺服器的資料。音樂庫很大時這會很有用，但部分功能可能受限。</translation>
    </message>
    <message>
        <source>Direct Mode</source>
        <translation>直連模式</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>新增</translation>
    </message>
    <message>
        <source>Reselect</source>
        <translation>重新選擇</translation>
    </message>
    <message>
        <source>Host address cannot be empty</source>
        <translation>主機地址不能為空</translation>
    </message>
    <message>
        <source>Address or QuickConnect ID cannot be empty</source>
        <translation>地址或 QuickConnect ID 不能為空</translation>
    </message>
    <message>
        <source>Username cannot be empty</source>
        <translation>使用者名稱不能為空</translation>
    </message>
    <message>
        <source>Password cannot be empty</source>
        <translation>密碼不能為空</translation>
    </message>
</context>
<context>
    <name>LoginResultPanel</name>
    <message>
        <source>Logging in...</source>
        <translation>登入中...</translation>
    </message>
    <message>
        <source>Login Success</source>
        <translation>登入成功</translation>
    </message>
    <message>
        <source>Please enjoy the ocean of music~</source>
        <translation>盡情暢遊音樂的海洋吧~</translation>
    </message>
    <message>
        <source>Enter Home Page</source>
        <translation>進入首頁</translation>
    </message>
    <message>
        <source>Login Failed</source>
        <translation>登入失敗</translation>
    </message>
    <message>
        <source>Please check your network or credentials</source>
        <translation>請檢查網路或帳號密碼</translation>
    </message>
    <message>
        <source>Relogin</source>
        <translation>重新登入</translation>
    </message>
    <message>
        <source>Enter Verification Code</source>
        <translation>輸入驗證碼</translation>
    </message>
    <message>
        <source>6-digit verification code</source>
        <translation>6 位數驗證碼</translation>
    </message>
    <message>
        <source>The device will be remembered after successful login</source>
        <translation>登入成功後將記住此裝置</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>繼續</translation>
    </message>
    <message>
        <source>Please select a media library</source>
        <translation>請選擇媒體庫</translation>
    </message>
    <message>
        <source>Select Login URL</source>
        <translation>選擇登入地址</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>登入</translation>
    </message>
</context>
<context>
    <name>LoginSidePanel</name>
    <message>
        <source>Tonvale</source>
        <translation>Tonvale</translation>
    </message>
    <message>
        <source>Music Service</source>
        <translation>音樂服務</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>LongAudioSettingsPage</name>
    <message>
        <source>Long Audio</source>
        <translation>長音頻</translation>
    </message>
    <message>
        <source>Long Audio Determination Condition</source>
        <translation>長音頻判定條件</translation>
    </message>
    <message>
        <source>Duration longer than </source>
        <translation>時長超過 </translation>
    </message>
    <message>
        <source>Please enter duration</source>
        <translation>請輸入時長</translation>
    </message>
    <message>
        <source> minutes</source>
        <translation> 分鐘</translation>
    </message>
    <message>
        <source>Ignore long audio during playback</source>
        <translation>播放時忽略長音頻</translation>
    </message>
    <message>
        <source>Remember Playback Speed</source>
        <translation>記住播放速度</translation>
    </message>
    <message>
        <source>Remember Playback Progress</source>
        <translation>記住播放進度</translation>
    </message>
    <message>
        <source>Rewind Duration</source>
        <translation>後退時長</translation>
    </message>
    <message>
        <source>10 s</source>
        <translation>10 秒</translation>
    </message>
    <message>
        <source>15 s</source>
        <translation>15 秒</translation>
    </message>
    <message>
        <source>Duration cannot be less than 3 minutes</source>
        <translation>時長不能少於 3 分鐘</translation>
    </message>
</context>
<context>
    <name>LyricSettingsPage</name>
    <message>
        <source>Lyric Settings</source>
        <translation>歌詞設定</translation>
    </message>
    <message>
        <source>Lyrics Notify</source>
        <translation>歌詞通知</translation>
    </message>
    <message>
        <source>Ignore Short Lyrics</source>
        <translation>忽略短歌詞</translation>
    </message>
    <message>
        <source>Lyrics Notification Offset</source>
        <translation>歌詞通知偏移</translation>
    </message>
    <message>
        <source>Status Bar Lyric</source>
        <translation>狀態列歌詞</translation>
    </message>
    <message>
        <source>Status Bar Lyric Width</source>
        <translation>狀態列歌詞寬度</translation>
    </message>
    <message>
        <source>Song control buttons will automatically appear when the mouse moves over the lyrics.</source>
        <translation>滑鼠移到歌詞上時會自動顯示歌曲控制按鈕。</translation>
    </message>
</context>
<context>
    <name>LyricStylePage</name>
    <message>
        <source>Lyrics style</source>
        <translation>歌詞樣式</translation>
    </message>
    <message>
        <source>Ignore empty line</source>
        <translation>忽略空行</translation>
    </message>
    <message>
        <source>Current lyric color</source>
        <translation>目前歌詞顏色</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>字型大小</translation>
    </message>
    <message>
        <source>Alignment</source>
        <translation>對齊方式</translation>
    </message>
    <message>
        <source>Follow Theme</source>
        <translation>跟隨主題</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>紅色</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>粉色</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>紫色</translation>
    </message>
    <message>
        <source>Indigo</source>
        <translation>靛藍</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>藍色</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>綠色</translation>
    </message>
    <message>
        <source>Lime</source>
        <translation>青檸色</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>黃色</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>橙色</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>預設</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>小</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>中</translation>
    </message>
    <message>
        <source>Large</source>
        <translation>大</translation>
    </message>
    <message>
        <source>Extremely Large</source>
        <translation>特大</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>置中</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>靠左</translation>
    </message>
    <message>
        <source>Operation successful</source>
        <translation>操作成功</translation>
    </message>
</context>
<context>
    <name>LyricTextPage</name>
    <message>
        <source>Lyrics</source>
        <translation>歌詞</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>Apply Lyrics Offset</source>
        <translation>應用歌詞偏移</translation>
    </message>
    <message>
        <source>Cancel Apply Lyrics Offset</source>
        <translation>取消應用歌詞偏移</translation>
    </message>
    <message>
        <source>Separate Translation</source>
        <translation>分離翻譯</translation>
    </message>
    <message>
        <source>Cancel Separate Translation</source>
        <translation>取消分離翻譯</translation>
    </message>
    <message>
        <source>Save Changes</source>
        <translation>保存更改</translation>
    </message>
    <message>
        <source>Cancel Translate Lyrics</source>
        <translation>取消翻譯歌詞</translation>
    </message>
    <message>
        <source>Translate Lyrics</source>
        <translation>翻譯歌詞</translation>
    </message>
    <message>
        <source>Please configure the translation service to use</source>
        <translation>請配置翻譯服務後使用</translation>
    </message>
    <message>
        <source>The lyric text is sent to the translation service</source>
        <translation>歌詞文字將傳送到翻譯服務</translation>
    </message>
    <message>
        <source>Translation Failed</source>
        <translation>翻譯失敗</translation>
    </message>
    <message>
        <source>Confirmation Failed</source>
        <translation>歌詞確認異常</translation>
    </message>
    <message>
        <source>Save Success</source>
        <translation>保存成功</translation>
    </message>
</context>
<context>
    <name>LyricView</name>
    <message>
        <source>Adjust Lyrics</source>
        <translation>調整歌詞</translation>
    </message>
    <message>
        <source>Generate Translation</source>
        <translation>生成翻譯</translation>
    </message>
    <message>
        <source>Switch Lyrics</source>
        <translation>切換歌詞</translation>
    </message>
    <message>
        <source>No lyrics</source>
        <translation>暫無歌詞</translation>
    </message>
    <message>
        <source>Confirmation Failed</source>
        <translation>歌詞確認異常</translation>
    </message>
    <message>
        <source>The lyric text is sent to the translation service</source>
        <translation>歌詞文字將傳送到翻譯服務</translation>
    </message>
    <message>
        <source>Translation Failed</source>
        <translation>翻譯失敗</translation>
    </message>
    <message>
        <source>Current song does not exist</source>
        <translation>當前歌曲不存在</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Tonvale</source>
        <translation>Tonvale</translation>
    </message>
</context>
<context>
    <name>MenuBar</name>
    <message>
        <source>Sequential Play</source>
        <translation>順序播放</translation>
    </message>
    <message>
        <source>Shuffle Play</source>
        <translation>隨機播放</translation>
    </message>
    <message>
        <source>Single Loop</source>
        <translation>單曲循環</translation>
    </message>
</context>
<context>
    <name>MiniWindowBar</name>
    <message>
        <source>Favorite</source>
        <translation>喜歡</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
</context>
<context>
    <name>MobileDataPromptDialog</name>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>The current setting prohibits the transfer of songs under mobile networks. Do you want to lift the restriction and continue playing?</source>
        <translation>當前已禁止移動網絡下傳輸歌曲，是否解除限制繼續播放？</translation>
    </message>
    <message>
        <source>Lift</source>
        <translation>解除</translation>
    </message>
    <message>
        <source>Lift this time only</source>
        <translation>僅本次解除</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>MpvAudioPlayer</name>
    <message>
        <source>Playback stopped: the song could not be opened</source>
        <translation>播放已停止：無法開啟這首歌曲</translation>
    </message>
    <message>
        <source>Playback stopped: no audio output device could be opened</source>
        <translation>播放已停止：無法開啟音訊輸出裝置</translation>
    </message>
    <message>
        <source>No audio output device could be opened</source>
        <translation>無法開啟音訊輸出裝置</translation>
    </message>
</context>
<context>
    <name>MpvSettingsPage</name>
    <message>
        <source>MPV Configuration</source>
        <translation>MPV 配置</translation>
    </message>
    <message>
        <source>Audio Output Driver</source>
        <translation>音訊輸出驅動</translation>
    </message>
    <message>
        <source>Gapless Audio</source>
        <translation>無縫播放</translation>
    </message>
    <message>
        <source>Recommended</source>
        <translation>推薦</translation>
    </message>
</context>
<context>
    <name>MusicBar</name>
    <message>
        <source>Favorite</source>
        <translation>喜歡</translation>
    </message>
    <message>
        <source>Play mode</source>
        <translation>播放模式</translation>
    </message>
    <message>
        <source>Play queue</source>
        <translation>播放隊列</translation>
    </message>
    <message>
        <source>Tonvale</source>
        <translation>Tonvale</translation>
    </message>
    <message>
        <source>Please enjoy the radio program</source>
        <translation>請欣賞電台節目</translation>
    </message>
    <message>
        <source>Connect your music</source>
        <translation>連接你的音樂</translation>
    </message>
    <message>
        <source>Now Playing</source>
        <translation>正在播放</translation>
    </message>
    <message>
        <source>Play/Pause</source>
        <translation>播放/暫停</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>上一首</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一首</translation>
    </message>
    <message>
        <source>Remove from Favorites</source>
        <translation>取消收藏</translation>
    </message>
    <message>
        <source>Add to Favorites</source>
        <translation>收藏</translation>
    </message>
    <message>
        <source>Song actions</source>
        <translation>歌曲操作</translation>
    </message>
    <message>
        <source>Timer</source>
        <translation>定時停止</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>播放速度</translation>
    </message>
</context>
<context>
    <name>NetworkSettingsPage</name>
    <message>
        <source>Network Settings</source>
        <translation>網路設定</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>Enable Proxy</source>
        <translation>啟用代理</translation>
    </message>
    <message>
        <source>Proxy Address</source>
        <translation>代理地址</translation>
    </message>
    <message>
        <source>Please do not intercept requests to localhost, as it may cause the song to be unplayable.</source>
        <translation>請不要攔截對 localhost 的請求，否則可能導致歌曲無法播放。</translation>
    </message>
    <message>
        <source>Check Connection</source>
        <translation>檢查連線</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>Save Success</source>
        <translation>保存成功</translation>
    </message>
    <message>
        <source>Connection Successful</source>
        <translation>連線成功</translation>
    </message>
    <message>
        <source>Connection Failed</source>
        <translation>連線失敗</translation>
    </message>
</context>
<context>
    <name>NowPlayingOverlay</name>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>Mini Window</source>
        <translation>小窗模式</translation>
    </message>
    <message>
        <source>Add to playlist</source>
        <translation>添加到歌單</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下載</translation>
    </message>
    <message>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>Timer</source>
        <translation>定時停止</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>播放速度</translation>
    </message>
    <message>
        <source>Failed to get song info</source>
        <translation>獲取歌曲資訊失敗</translation>
    </message>
</context>
<context>
    <name>NowPlayingPage</name>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
</context>
<context>
    <name>NowPlayingSongRow</name>
    <message>
        <source>Favorite</source>
        <translation>喜歡</translation>
    </message>
    <message>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>Timer</source>
        <translation>定時停止</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>播放速度</translation>
    </message>
    <message>
        <source>year: </source>
        <translation>年代: </translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>Song Name</source>
        <translation>歌曲名</translation>
    </message>
    <message>
        <source>Artist Name</source>
        <translation>歌手名</translation>
    </message>
    <message>
        <source>Please enjoy the radio program</source>
        <translation>請欣賞電台節目</translation>
    </message>
    <message>
        <source>Connect your music</source>
        <translation>連接你的音樂</translation>
    </message>
</context>
<context>
    <name>NowPlayingTab</name>
    <message>
        <source>Lyrics</source>
        <translation>歌詞</translation>
    </message>
    <message>
        <source>Song</source>
        <translation>歌曲</translation>
    </message>
    <message>
        <source>Suggestion</source>
        <translation>推薦</translation>
    </message>
</context>
<context>
    <name>NowPlayingTabPage</name>
    <message>
        <source>Favorite</source>
        <translation>喜歡</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>上一首</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暫停</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一首</translation>
    </message>
    <message>
        <source>Similar Songs</source>
        <translation>相似歌曲</translation>
    </message>
    <message>
        <source>Play Queue</source>
        <translation>播放列表</translation>
    </message>
</context>
<context>
    <name>OnlineQualityPage</name>
    <message>
        <source>Online Music Quality</source>
        <translation>線上音質</translation>
    </message>
    <message>
        <source>Wifi network Audio Quality</source>
        <translation>Wi-Fi 網路音質</translation>
    </message>
    <message>
        <source>DLNA Compatible Mode</source>
        <translation>DLNA 相容模式</translation>
    </message>
    <message>
        <source>Solve the problem of some formats not being playable on DLNA devices through server transcoding</source>
        <translation>透過伺服器轉碼，解決部分格式在 DLNA 裝置上無法播放的問題</translation>
    </message>
    <message>
        <source>Transcode Format</source>
        <translation>轉碼格式</translation>
    </message>
    <message>
        <source>The AAC format may require additional server configuration to play properly.</source>
        <translation>AAC 格式可能需要伺服器額外配置才能正常播放。</translation>
    </message>
</context>
<context>
    <name>OutputDevice</name>
    <message>
        <source>Current Device</source>
        <translation>本機</translation>
    </message>
</context>
<context>
    <name>OutputDeviceButton</name>
    <message>
        <source>Output Device</source>
        <translation>輸出裝置</translation>
    </message>
</context>
<context>
    <name>OutputDevicePickerSheet</name>
    <message>
        <source>Output Device</source>
        <translation>輸出裝置</translation>
    </message>
</context>
<context>
    <name>PageToolbar</name>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Mini Window</source>
        <translation>小窗模式</translation>
    </message>
</context>
<context>
    <name>PersonalizationPage</name>
    <message>
        <source>Personalization</source>
        <translation>個性化</translation>
    </message>
    <message>
        <source>General</source>
        <translation>通用</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>主題</translation>
    </message>
    <message>
        <source>Lyrics</source>
        <translation>歌詞</translation>
    </message>
    <message>
        <source>Custom Content</source>
        <translation>自訂內容</translation>
    </message>
    <message>
        <source>Home Page</source>
        <translation>首頁</translation>
    </message>
    <message>
        <source>Recently and Frequently Played</source>
        <translation>最近與常聽</translation>
    </message>
    <message>
        <source>Control Bar</source>
        <translation>控制列</translation>
    </message>
    <message>
        <source>Always Show Title</source>
        <translation>總是顯示標題</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Auto Open Playing Page</source>
        <translation>自動開啟播放頁</translation>
    </message>
    <message>
        <source>Music Roaming</source>
        <translation>音樂漫遊</translation>
    </message>
    <message>
        <source>Auto Keep Screen On</source>
        <translation>自動保持螢幕常亮</translation>
    </message>
    <message>
        <source>Double Click to Play</source>
        <translation>雙擊播放</translation>
    </message>
    <message>
        <source>Song</source>
        <translation>歌曲</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>專輯</translation>
    </message>
</context>
<context>
    <name>PlayerControlRow</name>
    <message>
        <source>Play Mode</source>
        <translation>播放模式</translation>
    </message>
    <message>
        <source>Rewind</source>
        <translation>快退</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>上一首</translation>
    </message>
    <message>
        <source>Forward 30 seconds</source>
        <translation>快進 30 秒</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一首</translation>
    </message>
    <message>
        <source>Play Queue</source>
        <translation>播放列表</translation>
    </message>
</context>
<context>
    <name>PlayerManager</name>
    <message>
        <source>Connecting to the server</source>
        <translation>正在連接伺服器</translation>
    </message>
    <message>
        <source>device not found</source>
        <translation>未找到裝置</translation>
    </message>
</context>
<context>
    <name>PlaylistActions</name>
    <message>
        <source>Delete failed</source>
        <translation>刪除失敗</translation>
    </message>
    <message>
        <source>Delete Success</source>
        <translation>刪除成功</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the playlist %1?</source>
        <translation>確定要刪除歌單 %1 嗎？</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>The playlist already holds these songs</source>
        <translation>歌單中已有這些歌曲</translation>
    </message>
    <message>
        <source>Add failed</source>
        <translation>添加失敗</translation>
    </message>
    <message>
        <source>Added successfully</source>
        <translation>添加成功</translation>
    </message>
    <message>
        <source>Playlist Name</source>
        <translation>歌單名</translation>
    </message>
    <message>
        <source> cannot be empty</source>
        <translation>不能為空</translation>
    </message>
    <message>
        <source>Operation failed</source>
        <translation>操作失敗</translation>
    </message>
    <message>
        <source>Operation successful</source>
        <translation>操作成功</translation>
    </message>
</context>
<context>
    <name>PlaylistEditController</name>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Creating public playlists on others&apos; servers is usually an unwelcome behavior. Do you want to continue?</source>
        <translation>在他人伺服器創建公開歌單通常是不受歡迎的行為，是否繼續？</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>繼續</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>PlaylistEditPage</name>
    <message>
        <source>Create Playlist</source>
        <translation>創建歌單</translation>
    </message>
    <message>
        <source>Edit Playlist</source>
        <translation>編輯歌單</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>創建</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Playlist Name</source>
        <translation>歌單名</translation>
    </message>
    <message>
        <source>Please Enter</source>
        <translation>請輸入</translation>
    </message>
    <message>
        <source>Public</source>
        <translation>公開</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>備註</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>可選</translation>
    </message>
</context>
<context>
    <name>PlaylistFileFlows</name>
    <message>
        <source>Info</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Before importing the playlist, please ensure that the server data is fully synchronized to the local</source>
        <translation>導入歌單前，請確保服務端數據已完全同步至本地</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>繼續</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>No file selected</source>
        <translation>未選擇文件</translation>
    </message>
    <message>
        <source>Import Failed</source>
        <translation>導入失敗</translation>
    </message>
    <message>
        <source>No song found</source>
        <translation>未找到歌曲</translation>
    </message>
    <message>
        <source>Import Success</source>
        <translation>導入成功</translation>
    </message>
    <message>
        <source>Please select the playlist format to export</source>
        <translation>請選擇要導出的歌單格式</translation>
    </message>
    <message>
        <source>Export Success</source>
        <translation>導出成功</translation>
    </message>
    <message>
        <source>Export Failed</source>
        <translation>導出失敗</translation>
    </message>
</context>
<context>
    <name>PlaylistReorderModel</name>
    <message>
        <source>This operation only takes effect locally</source>
        <translation>此操作僅在本地生效</translation>
    </message>
</context>
<context>
    <name>PlaylistReorderPage</name>
    <message>
        <source>Custom Sorting</source>
        <translation>自定義排序</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
</context>
<context>
    <name>QRCodeServiceController</name>
    <message>
        <source>A new device has joined</source>
        <translation>有新裝置加入</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>失敗</translation>
    </message>
</context>
<context>
    <name>QrCodeScannerPage</name>
    <message>
        <source>Scan QR Code</source>
        <translation>掃描二維碼</translation>
    </message>
    <message>
        <source>Choose a Picture of the QR Code</source>
        <translation>選擇二維碼圖片</translation>
    </message>
    <message>
        <source>Pictures (*.png *.jpg *.jpeg *.bmp *.webp)</source>
        <translation>圖片 (*.png *.jpg *.jpeg *.bmp *.webp)</translation>
    </message>
    <message>
        <source>Open a picture of the other device&apos;s QR code, or paste it or its address from the clipboard.</source>
        <translation>開啟另一台裝置二維碼的圖片，或從剪貼簿貼上二維碼或其位址。</translation>
    </message>
    <message>
        <source>Or type the address shown under the QR code</source>
        <translation>或輸入二維碼下方顯示的位址</translation>
    </message>
    <message>
        <source>Scan Result</source>
        <translation>掃描結果</translation>
    </message>
    <message>
        <source>Scanning QR Code...</source>
        <translation>正在掃描二維碼...</translation>
    </message>
    <message>
        <source>Scan from Picture File</source>
        <translation>從圖片檔案掃描</translation>
    </message>
    <message>
        <source>Paste from Clipboard</source>
        <translation>從剪貼簿貼上</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>開啟</translation>
    </message>
    <message>
        <source>No QR code found in the picture</source>
        <translation>圖片中沒有找到二維碼</translation>
    </message>
    <message>
        <source>The clipboard holds no QR code or address</source>
        <translation>剪貼簿中沒有二維碼或位址</translation>
    </message>
    <message>
        <source>Unable to perform this operation</source>
        <translation>無法執行此操作</translation>
    </message>
    <message>
        <source>The current client version is too low</source>
        <translation>當前客戶端版本過低</translation>
    </message>
</context>
<context>
    <name>QrCodeServicesPage</name>
    <message>
        <source>Add by QR Code</source>
        <translation>掃碼新增</translation>
    </message>
    <message>
        <source>No network address to receive on. Connect this computer to a local network and open this page again.</source>
        <translation>沒有可用於接收的網路位址。請將此電腦連接到區域網路後重新開啟此頁面。</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source> wants to share data with you</source>
        <translation> 想要與你共享資料</translation>
    </message>
    <message>
        <source>Accept only when the other device shows the same code:</source>
        <translation>僅當另一台裝置顯示相同的驗證碼時才接受：</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>接受</translation>
    </message>
    <message>
        <source>Reject</source>
        <translation>拒絕</translation>
    </message>
    <message>
        <source>Device Name</source>
        <translation>裝置名稱</translation>
    </message>
    <message>
        <source>Please open &apos;Tonvale&apos; on another device, scan the QR code or enter the URL to add.</source>
        <translation>請在另一台裝置上開啟「Tonvale」，掃描二維碼或輸入網址進行新增。</translation>
    </message>
    <message>
        <source>Back to Login</source>
        <translation>返回登入</translation>
    </message>
</context>
<context>
    <name>QueueSheet</name>
    <message>
        <source>Play Queue</source>
        <translation>播放列表</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
</context>
<context>
    <name>RadioPage</name>
    <message>
        <source>Radio</source>
        <translation>電台</translation>
    </message>
    <message>
        <source>Home Page</source>
        <translation>首頁</translation>
    </message>
    <message>
        <source>Copy Stream URL</source>
        <translation>複製推流地址</translation>
    </message>
    <message>
        <source>Unsupported stream address</source>
        <translation>不支援的推流地址</translation>
    </message>
    <message>
        <source>Unsupported home page address</source>
        <translation>不支援的首頁地址</translation>
    </message>
</context>
<context>
    <name>RelativeTime</name>
    <message>
        <source>a moment ago</source>
        <translation>剛剛</translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s) ago</source>
        <translation>
            <numerusform>%n 分鐘前</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hour(s) ago</source>
        <translation>
            <numerusform>%n 小時前</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s) ago</source>
        <translation>
            <numerusform>%n 天前</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n month(s) ago</source>
        <translation>
            <numerusform>%n 個月前</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n year(s) ago</source>
        <translation>
            <numerusform>%n 年前</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SearchField</name>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
</context>
<context>
    <name>SearchPage</name>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Search History</source>
        <translation>搜索歷史</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清空</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>暫無數據</translation>
    </message>
    <message>
        <source>Artists</source>
        <translation>歌手</translation>
    </message>
    <message>
        <source>Albums</source>
        <translation>專輯</translation>
    </message>
    <message>
        <source>Playlists</source>
        <translation>歌單</translation>
    </message>
    <message>
        <source>Songs</source>
        <translation>歌曲</translation>
    </message>
    <message>
        <source>Multi Select</source>
        <translation>多選</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全選</translation>
    </message>
    <message>
        <source>Delete Success</source>
        <translation>刪除成功</translation>
    </message>
</context>
<context>
    <name>SelectArtistPage</name>
    <message>
        <source>Select Artist</source>
        <translation>選擇藝術家</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>歌手</translation>
    </message>
    <message>
        <source>Album Artist</source>
        <translation>專輯藝術家</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>Settings</source>
        <translation>設置</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>The timer is currently running, do you want to cancel it?</source>
        <translation>定時器正在運行，是否取消？</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Transmission</source>
        <translation>傳輸</translation>
    </message>
    <message>
        <source>Cache When Playing</source>
        <translation>邊聽邊存</translation>
    </message>
    <message>
        <source>Max Cache Size</source>
        <translation>最大快取</translation>
    </message>
    <message>
        <source>Online Music Quality</source>
        <translation>線上音質</translation>
    </message>
    <message>
        <source>Download When Launched</source>
        <translation>啟動時下載</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Loop Playback</source>
        <translation>循環播放</translation>
    </message>
    <message>
        <source>Play When Launched</source>
        <translation>啟動時播放</translation>
    </message>
    <message>
        <source>Sleep Timer</source>
        <translation>定時關閉</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>音量</translation>
    </message>
    <message>
        <source>Long Audio</source>
        <translation>長音頻</translation>
    </message>
    <message>
        <source>Music Library</source>
        <translation>音樂庫</translation>
    </message>
    <message>
        <source>Library List</source>
        <translation>音樂庫列表</translation>
    </message>
    <message>
        <source>Library</source>
        <translation>音樂庫</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>連線</translation>
    </message>
    <message>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>Personalization</source>
        <translation>個性化</translation>
    </message>
    <message>
        <source>Custom API</source>
        <translation>自訂 API</translation>
    </message>
    <message>
        <source>Storage Management</source>
        <translation>儲存管理</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>網路設定</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>幫助</translation>
    </message>
    <message>
        <source>About</source>
        <translation>關於</translation>
    </message>
    <message>
        <source>About to stop</source>
        <translation>即將停止</translation>
    </message>
    <message numerus="yes">
        <source>Remaining %n minutes</source>
        <translation>
            <numerusform>剩餘 %n 分鐘</numerusform>
        </translation>
    </message>
    <message>
        <source>Timer canceled</source>
        <translation>定時已取消</translation>
    </message>
    <message>
        <source>Enhanced Gestures</source>
        <translation>增強手勢</translation>
    </message>
</context>
<context>
    <name>SharedActions</name>
    <message>
        <source>Copy Success</source>
        <translation>複製成功</translation>
    </message>
</context>
<context>
    <name>Sidebar</name>
    <message>
        <source>Suggestion</source>
        <translation>推薦</translation>
    </message>
    <message>
        <source>Music Library</source>
        <translation>音樂庫</translation>
    </message>
    <message>
        <source>Library List</source>
        <translation>資料庫列表</translation>
    </message>
    <message>
        <source>Songs</source>
        <comment>entry</comment>
        <translation>歌曲</translation>
    </message>
    <message>
        <source>Albums</source>
        <translation>專輯</translation>
    </message>
    <message>
        <source>Artists</source>
        <translation>歌手</translation>
    </message>
    <message>
        <source>Album Artist</source>
        <translation>專輯藝術家</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>文件夾</translation>
    </message>
    <message>
        <source>Genres</source>
        <translation>流派</translation>
    </message>
    <message>
        <source>Personal</source>
        <translation>個人</translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation>我喜歡的</translation>
    </message>
    <message>
        <source>Local</source>
        <translation>本地音樂</translation>
    </message>
    <message>
        <source>Download Manage</source>
        <translation>下載管理</translation>
    </message>
    <message>
        <source>All Playlists</source>
        <translation>全部歌單</translation>
    </message>
    <message>
        <source>Playlists</source>
        <translation>我的歌單</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>Radio</source>
        <translation>電台</translation>
    </message>
    <message>
        <source>Songs</source>
        <comment>title of the all-songs page</comment>
        <translation>全部音樂</translation>
    </message>
    <message>
        <source>Root folder</source>
        <translation>根目錄</translation>
    </message>
    <message>
        <source>Favorite Songs</source>
        <translation>我喜歡的音樂</translation>
    </message>
    <message>
        <source>Created at: </source>
        <translation>創建於 </translation>
    </message>
    <message>
        <source>Create Playlist</source>
        <translation>創建歌單</translation>
    </message>
    <message>
        <source>Import Playlist</source>
        <translation>導入歌單</translation>
    </message>
    <message>
        <source>Show Personal Playlists</source>
        <translation>顯示個人歌單</translation>
    </message>
    <message>
        <source>Show All Playlists</source>
        <translation>顯示全部歌單</translation>
    </message>
    <message>
        <source>Synchronize playlists data</source>
        <translation>同步歌單數據</translation>
    </message>
    <message>
        <source>Custom Sorting</source>
        <translation>自定義排序</translation>
    </message>
</context>
<context>
    <name>SidebarView</name>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設置</translation>
    </message>
</context>
<context>
    <name>SimilarArtistsTab</name>
    <message>
        <source>No Data</source>
        <translation>暫無數據</translation>
    </message>
</context>
<context>
    <name>SleepTimerDialog</name>
    <message>
        <source>Please select how long until playback stops</source>
        <translation>請選擇多久後停止播放</translation>
    </message>
    <message>
        <source>Stop when current song ends</source>
        <translation>目前歌曲結束後再停止</translation>
    </message>
    <message>
        <source> min</source>
        <translation> 分鐘</translation>
    </message>
    <message>
        <source> hr</source>
        <translation> 小時</translation>
    </message>
    <message>
        <source>Will stop playing after </source>
        <translation>將在以下時間後停止播放：</translation>
    </message>
</context>
<context>
    <name>SongCard</name>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>year: </source>
        <translation>年代: </translation>
    </message>
</context>
<context>
    <name>SongInfoPage</name>
    <message>
        <source>Song Details</source>
        <translation>歌曲詳情</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Basic</source>
        <translation>基礎</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>標題</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>專輯</translation>
    </message>
    <message>
        <source>Album Artist</source>
        <translation>專輯藝術家</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>歌手</translation>
    </message>
    <message>
        <source>Lyrics</source>
        <translation>歌詞</translation>
    </message>
    <message>
        <source>View Lyrics</source>
        <translation>查看歌詞</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>無數據</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>年代</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>Disc Number</source>
        <translation>碟號</translation>
    </message>
    <message>
        <source>Track Number</source>
        <translation>音軌號</translation>
    </message>
    <message>
        <source>Extended</source>
        <translation>擴展</translation>
    </message>
    <message>
        <source>Download Location</source>
        <translation>下載位置</translation>
    </message>
    <message>
        <source>Cached Location</source>
        <translation>緩存位置</translation>
    </message>
    <message>
        <source>File Path</source>
        <translation>文件路徑</translation>
    </message>
    <message>
        <source>File Size</source>
        <translation>文件大小</translation>
    </message>
    <message>
        <source>File Format</source>
        <translation>文件格式</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>時長</translation>
    </message>
    <message>
        <source>Bit Rate</source>
        <translation>比特率</translation>
    </message>
    <message>
        <source>Play Count</source>
        <translation>播放次數</translation>
    </message>
    <message>
        <source>Last Played Time</source>
        <translation>上次播放時間</translation>
    </message>
    <message>
        <source>Creation Time</source>
        <translation>創建時間</translation>
    </message>
    <message>
        <source>Replay Gain</source>
        <translation>回放增益</translation>
    </message>
    <message>
        <source>Album Replay Gain</source>
        <translation>專輯回放增益</translation>
    </message>
    <message>
        <source>Album Peak Amplitude</source>
        <translation>專輯峰值振幅</translation>
    </message>
    <message>
        <source>Track Replay Gain</source>
        <translation>音軌回放增益</translation>
    </message>
    <message>
        <source>Track Peak Amplitude</source>
        <translation>音軌峰值振幅</translation>
    </message>
    <message>
        <source>Not Found</source>
        <translation>查詢失敗</translation>
    </message>
</context>
<context>
    <name>SongListController</name>
    <message>
        <source>No music to play</source>
        <translation>沒有可以播放的音樂</translation>
    </message>
    <message>
        <source>Are you sure you want to remove %1 from the playlist?</source>
        <translation>確定要從歌單中移除 %1嗎？</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Delete failed</source>
        <translation>刪除失敗</translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more songs</source>
        <translation>
            <numerusform>%1等 %n 首歌曲</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SongListHeader</name>
    <message>
        <source>Shuffle Play</source>
        <translation>隨機播放</translation>
    </message>
    <message>
        <source>Play All</source>
        <translation>全部播放</translation>
    </message>
    <message>
        <source>Resume Playback</source>
        <translation>繼續播放</translation>
    </message>
    <message>
        <source> (Total %1)</source>
        <translation> (共%1首)</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全選</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>完成</translation>
    </message>
</context>
<context>
    <name>SongListPage</name>
    <message>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>Search Song/Album/Artist</source>
        <translation>搜索歌曲/專輯/歌手</translation>
    </message>
    <message>
        <source>Starred</source>
        <translation>已收藏</translation>
    </message>
    <message>
        <source>Multiple Versions</source>
        <translation>多版本</translation>
    </message>
    <message>
        <source>Filter by Rating</source>
        <translation>按評分篩選</translation>
    </message>
    <message>
        <source>Filter by Decade</source>
        <translation>按年代篩選</translation>
    </message>
    <message>
        <source>Filter by File Type</source>
        <translation>按文件類型篩選</translation>
    </message>
    <message>
        <source>Clear Filter</source>
        <translation>清除篩選</translation>
    </message>
    <message>
        <source>%1 Decade</source>
        <translation>%1 年代</translation>
    </message>
    <message>
        <source>Unrated</source>
        <translation>未評分</translation>
    </message>
    <message>
        <source>%1 Stars</source>
        <translation>%1 星</translation>
    </message>
    <message>
        <source>Please Select Sorting Method</source>
        <translation>請選擇排序方式</translation>
    </message>
    <message>
        <source>Sort by Add Time</source>
        <translation>按添加時間排序</translation>
    </message>
    <message>
        <source>Sort by Add Time Descending</source>
        <translation>按添加時間倒序</translation>
    </message>
    <message>
        <source>Sort by Star Time</source>
        <translation>按收藏時間排序</translation>
    </message>
    <message>
        <source>Sort by Star Time Descending</source>
        <translation>按收藏時間倒序</translation>
    </message>
    <message>
        <source>Sort by Track Number</source>
        <translation>按音軌號排序</translation>
    </message>
    <message>
        <source>Sort by Song Name</source>
        <translation>按歌曲名排序</translation>
    </message>
    <message>
        <source>Sort by Song Name Descending</source>
        <translation>按歌曲名倒序</translation>
    </message>
    <message>
        <source>Sort by Album Name</source>
        <translation>按專輯名排序</translation>
    </message>
    <message>
        <source>Sort by Album Name Descending</source>
        <translation>按專輯名倒序</translation>
    </message>
    <message>
        <source>Sort by Artist</source>
        <translation>按藝術家排序</translation>
    </message>
    <message>
        <source>Sort by Artist Descending</source>
        <translation>按藝術家倒序</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>文件夾</translation>
    </message>
    <message>
        <source>Playlist</source>
        <translation>歌單</translation>
    </message>
    <message>
        <source>%1 </source>
        <comment>count option: the count and its unit</comment>
        <translation>%1 首</translation>
    </message>
    <message>
        <source>Daily Recommended Quantity</source>
        <translation>每日推薦歌曲數量</translation>
    </message>
    <message>
        <source>Tap to refresh</source>
        <translation>點擊刷新</translation>
    </message>
    <message>
        <source>Remove from Favorites</source>
        <translation>取消收藏</translation>
    </message>
    <message>
        <source>Add to Favorites</source>
        <translation>收藏</translation>
    </message>
    <message>
        <source>Download All</source>
        <translation>下載全部</translation>
    </message>
    <message>
        <source>Sort Method</source>
        <translation>排序方式</translation>
    </message>
    <message>
        <source>Adjust Recommendation Count</source>
        <translation>調整推薦數量</translation>
    </message>
    <message>
        <source>Edit Playlist</source>
        <translation>編輯歌單</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>刪除文件</translation>
    </message>
    <message>
        <source>Successfully removed</source>
        <translation>取消收藏成功</translation>
    </message>
    <message>
        <source>Added to favorites successfully</source>
        <translation>收藏成功</translation>
    </message>
    <message>
        <source>Operation failed</source>
        <translation>操作失敗</translation>
    </message>
    <message>
        <source>Added 0 songs to the download queue</source>
        <translation>共添加 0 首歌曲到下載隊列</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>無數據</translation>
    </message>
    <message>
        <source>Songs</source>
        <translation>歌曲</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>專輯</translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation>我喜歡的</translation>
    </message>
    <message>
        <source>Local</source>
        <translation>本地音樂</translation>
    </message>
    <message>
        <source>Daily Recommended</source>
        <translation>每日推薦</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>歌手</translation>
    </message>
    <message>
        <source>Genres</source>
        <translation>流派</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Delete Playlist</source>
        <translation>刪除歌單</translation>
    </message>
    <message>
        <source>Import Playlist</source>
        <translation>導入歌單</translation>
    </message>
    <message>
        <source>Export Playlist</source>
        <translation>導出歌單</translation>
    </message>
</context>
<context>
    <name>SongListTile</name>
    <message>
        <source>Are you sure you want to remove the missing file: %1?</source>
        <translation>確定要刪除遺失檔案：%1?</translation>
    </message>
    <message>
        <source>Unknown Duration</source>
        <translation>未知時長</translation>
    </message>
</context>
<context>
    <name>SongMenu</name>
    <message>
        <source>Not connected to the music service</source>
        <translation>未連接到音樂服務</translation>
    </message>
    <message>
        <source>Operation failed</source>
        <translation>操作失敗</translation>
    </message>
    <message>
        <source>Operation successful</source>
        <translation>操作成功</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
    <message>
        <source>Mark as</source>
        <translation>標記為</translation>
    </message>
    <message>
        <source>Played</source>
        <translation>已播放</translation>
    </message>
    <message>
        <source>Remove from Favorites</source>
        <translation>取消收藏</translation>
    </message>
    <message>
        <source>Add to Favorites</source>
        <translation>收藏</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加到</translation>
    </message>
    <message>
        <source>Next Up</source>
        <translation>下一首</translation>
    </message>
    <message>
        <source>Play Queue</source>
        <translation>播放列表</translation>
    </message>
    <message>
        <source>Playlists</source>
        <translation>歌單</translation>
    </message>
    <message>
        <source>Rating</source>
        <translation>評分</translation>
    </message>
    <message>
        <source>View</source>
        <translation>檢視</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>歌手</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>專輯</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>歌曲信息</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下載</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>刪除文件</translation>
    </message>
    <message>
        <source>Is counting, do you want to cancel?</source>
        <translation>當前正在計時，是否要取消？</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Cancel Timer</source>
        <translation>已取消計時</translation>
    </message>
    <message>
        <source>Failed to get artist info</source>
        <translation>未查詢到歌手信息</translation>
    </message>
    <message>
        <source>Play Next</source>
        <translation>下一首播放</translation>
    </message>
    <message>
        <source>Timer</source>
        <translation>定時停止</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>播放速度</translation>
    </message>
    <message>
        <source>year: </source>
        <translation>年代: </translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
</context>
<context>
    <name>SongMenuPanel</name>
    <message>
        <source>Artist</source>
        <translation>歌手</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>專輯</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>歌曲信息</translation>
    </message>
</context>
<context>
    <name>SongPageSource</name>
    <message>
        <source>Total space occupied: %1</source>
        <translation>共計佔用 %1 空間</translation>
    </message>
</context>
<context>
    <name>SongSelection</name>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Please select</source>
        <translation>請選擇</translation>
    </message>
    <message>
        <source>Are you sure you want to remove %1 from favorites?</source>
        <translation>確定要從收藏中移除 %1嗎？</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確定</translation>
    </message>
    <message numerus="yes">
        <source> and %n more songs</source>
        <translation>
            <numerusform>等 %n 首歌曲</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SpeedDialog</name>
    <message>
        <source>Speed</source>
        <translation>播放速度</translation>
    </message>
    <message>
        <source>Current: </source>
        <translation>目前：</translation>
    </message>
</context>
<context>
    <name>StatusBar</name>
    <message>
        <source>Previous</source>
        <translation>上一首</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一首</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暫停</translation>
    </message>
    <message>
        <source>Love</source>
        <translation>收藏</translation>
    </message>
    <message>
        <source>Unlove</source>
        <translation>取消收藏</translation>
    </message>
    <message>
        <source>Show window</source>
        <translation>顯示窗口</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
</context>
<context>
    <name>StopTimer</name>
    <message numerus="yes">
        <source>Remaining %n minutes</source>
        <translation>
            <numerusform>剩餘 %n 分鐘</numerusform>
        </translation>
    </message>
    <message>
        <source>About to stop</source>
        <translation>即將停止</translation>
    </message>
</context>
<context>
    <name>StorageSettingsPage</name>
    <message>
        <source>Storage Management</source>
        <translation>儲存管理</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>音頻</translation>
    </message>
    <message>
        <source>Metadata</source>
        <translation>元數據</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Cache Path</source>
        <translation>快取路徑</translation>
    </message>
    <message>
        <source>Adjust</source>
        <translation>調整</translation>
    </message>
    <message>
        <source>Restore Default</source>
        <translation>恢復預設</translation>
    </message>
    <message>
        <source>Audio Files (Cache)</source>
        <translation>音頻檔案（快取）</translation>
    </message>
    <message>
        <source>Does not include downloaded files, cleaning will make them unplayable locally</source>
        <translation>不包含已下載的檔案，清理後將無法在本地播放</translation>
    </message>
    <message>
        <source>Clean</source>
        <translation>清理</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>路徑</translation>
    </message>
    <message>
        <source>Metadata is temporary data generated during the use of the app, cleaning does not affect normal use of the app</source>
        <translation>元數據是使用應用過程中產生的臨時數據，清理不影響應用的正常使用</translation>
    </message>
    <message>
        <source>Other Data</source>
        <translation>其他數據</translation>
    </message>
    <message>
        <source>Other data includes offline files, resources, etc. required for system operation, this part of data cannot be cleaned</source>
        <translation>其他數據包括系統運行所需的離線檔案、資源等，這部分數據無法清理</translation>
    </message>
    <message>
        <source>Cleaning</source>
        <translation>清理中</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>加載中...</translation>
    </message>
    <message numerus="yes">
        <source>%n cached songs stayed in the old folder</source>
        <translation>
            <numerusform>%n 首快取歌曲留在了舊資料夾</numerusform>
        </translation>
    </message>
    <message>
        <source>Operation failed</source>
        <translation>操作失敗</translation>
    </message>
</context>
<context>
    <name>SuggestionList</name>
    <message>
        <source>No Data</source>
        <translation>暫無數據</translation>
    </message>
    <message>
        <source>Add to Queue</source>
        <translation>添加到播放隊列</translation>
    </message>
    <message>
        <source>Similar Songs</source>
        <translation>相似歌曲</translation>
    </message>
    <message>
        <source>Hot Songs</source>
        <translation>熱門歌曲</translation>
    </message>
</context>
<context>
    <name>SwipePlayButton</name>
    <message>
        <source>Pause</source>
        <translation>暫停</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
</context>
<context>
    <name>SwitchLyricsPage</name>
    <message>
        <source>Switch Lyrics</source>
        <translation>切換歌詞</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>標題</translation>
    </message>
    <message>
        <source>Enter song name</source>
        <translation>請輸入歌曲名</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜尋</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>歌手</translation>
    </message>
    <message>
        <source>Enter artist name</source>
        <translation>請輸入歌手名</translation>
    </message>
    <message>
        <source>Switch Data Source</source>
        <translation>切換數據源</translation>
    </message>
    <message>
        <source>Disable Lyrics</source>
        <translation>禁用歌詞</translation>
    </message>
    <message>
        <source>No lyrics found</source>
        <translation>沒有找到歌詞</translation>
    </message>
    <message>
        <source>Confirmation Failed</source>
        <translation>歌詞確認異常</translation>
    </message>
</context>
<context>
    <name>ThemeSettingsPage</name>
    <message>
        <source>Theme</source>
        <translation>主題</translation>
    </message>
    <message>
        <source>Global</source>
        <translation>全域</translation>
    </message>
    <message>
        <source>Theme Type</source>
        <translation>主題類型</translation>
    </message>
    <message>
        <source>Primary Color</source>
        <translation>主題色</translation>
    </message>
    <message>
        <source>Custom Background</source>
        <translation>自訂背景</translation>
    </message>
    <message>
        <source>Now Playing Page</source>
        <translation>播放頁</translation>
    </message>
    <message>
        <source>Cover Style</source>
        <translation>封面樣式</translation>
    </message>
    <message>
        <source>Lyrics Style</source>
        <translation>歌詞樣式</translation>
    </message>
    <message>
        <source>Settings Page</source>
        <translation>設定頁</translation>
    </message>
    <message>
        <source>Settings Item Icon</source>
        <translation>設定項圖示</translation>
    </message>
    <message>
        <source>Battery Save Mode</source>
        <translation>省電模式</translation>
    </message>
    <message>
        <source>In power saving mode, the looping animations of components such as covers will be disabled to reduce CPU usage.</source>
        <translation>省電模式下，封面等元件的循環動畫將被關閉，以降低 CPU 佔用。</translation>
    </message>
    <message>
        <source>Default Theme</source>
        <translation>預設主題</translation>
    </message>
    <message>
        <source>Light Theme</source>
        <translation>淺色主題</translation>
    </message>
    <message>
        <source>Dark Theme</source>
        <translation>深色主題</translation>
    </message>
    <message>
        <source>Follow System</source>
        <translation>跟隨系統</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>預設</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>紅色</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>粉色</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>紫色</translation>
    </message>
    <message>
        <source>Indigo</source>
        <translation>靛藍</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>藍色</translation>
    </message>
    <message>
        <source>Cyan</source>
        <translation>青色</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>藍綠色</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>綠色</translation>
    </message>
    <message>
        <source>Lime</source>
        <translation>青檸色</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>黃色</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>橙色</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>圓形</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>方形</translation>
    </message>
</context>
<context>
    <name>Toasts</name>
    <message>
        <source>Unknown Error</source>
        <translation>未知錯誤</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>加載中...</translation>
    </message>
</context>
<context>
    <name>TransportRow</name>
    <message>
        <source>Rewind</source>
        <translation>快退</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>上一首</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暫停</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Forward 30 seconds</source>
        <translation>快進 30 秒</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一首</translation>
    </message>
</context>
<context>
    <name>TvAlbumsGrid</name>
    <message>
        <source>Unknown Genre</source>
        <translation>Unknown Genre</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>專輯</translation>
    </message>
</context>
<context>
    <name>TvCoverTile</name>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
</context>
<context>
    <name>TvLibrariesTab</name>
    <message>
        <source>Songs</source>
        <translation>全部音樂</translation>
    </message>
    <message>
        <source>Root folder</source>
        <translation>根目錄</translation>
    </message>
</context>
<context>
    <name>TvLibraryList</name>
    <message>
        <source>Add</source>
        <translation>新增</translation>
    </message>
    <message>
        <source>Using</source>
        <translation>使用中</translation>
    </message>
</context>
<context>
    <name>TvMainPage</name>
    <message>
        <source>Playing</source>
        <translation>播放中</translation>
    </message>
    <message>
        <source>Discover</source>
        <translation>瀏覽</translation>
    </message>
    <message>
        <source>Libraries</source>
        <translation>資料庫</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設置</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Do you want to stop playing and exit the application?</source>
        <translation>是否停止播放並退出應用？</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Background Playback</source>
        <translation>後台播放</translation>
    </message>
</context>
<context>
    <name>TvSearchTab</name>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Search History</source>
        <translation>搜索歷史</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>暫無數據</translation>
    </message>
    <message>
        <source>Artists</source>
        <translation>歌手</translation>
    </message>
    <message>
        <source>Albums</source>
        <translation>專輯</translation>
    </message>
    <message>
        <source>Songs</source>
        <translation>歌曲</translation>
    </message>
</context>
<context>
    <name>TvSongListPage</name>
    <message>
        <source>Play All</source>
        <translation>全部播放</translation>
    </message>
    <message>
        <source>Shuffle Play</source>
        <translation>隨機播放</translation>
    </message>
</context>
<context>
    <name>UiTestPage</name>
    <message>
        <source>UI Test</source>
        <translation>UI 測試</translation>
    </message>
</context>
<context>
    <name>UnorganizedSongsPage</name>
    <message>
        <source>Unorganized Songs Detection</source>
        <translation>未整理歌曲檢測</translation>
    </message>
    <message>
        <source>After moving the song on the server, remember to manually synchronize the application data~</source>
        <translation>移動服務端歌曲後，記得手動同步應用數據哦～</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>Latest version is %1</source>
        <translation>最新版本: %1</translation>
    </message>
    <message>
        <source>Update content:</source>
        <translation>更新內容:</translation>
    </message>
    <message>
        <source>Update Now</source>
        <translation>立即更新</translation>
    </message>
</context>
<context>
    <name>UrlViewerPage</name>
    <message>
        <source>URL Viewer</source>
        <translation>URL 查看器</translation>
    </message>
</context>
<context>
    <name>VolumeSettingsPage</name>
    <message>
        <source>Volume</source>
        <translation>音量</translation>
    </message>
    <message>
        <source>Fade In/Out</source>
        <translation>淡入淡出</translation>
    </message>
    <message>
        <source>Replay Gain</source>
        <translation>回放增益</translation>
    </message>
    <message>
        <source>Enabling replay gain can make the volume more balanced. Replay gain tags can be added through software like foobar2000.</source>
        <translation>開啟回放增益可以讓音量更加均衡。可以透過 foobar2000 等軟體為歌曲添加回放增益標籤。</translation>
    </message>
    <message>
        <source>Prefer Settings</source>
        <translation>優先設定</translation>
    </message>
    <message>
        <source>Prefer Album Replay Gain</source>
        <translation>優先使用專輯增益</translation>
    </message>
    <message>
        <source>Prefer Track Replay Gain</source>
        <translation>優先使用音軌增益</translation>
    </message>
    <message>
        <source>Album replay gain can better restore the emotions that the creator wants to express.
When software like foobar2000 scans for album replay gain, it analyzes by merging all tracks in the album into one audio file. Therefore, if the album data in your music library is incomplete, the analysis results may not be accurate.</source>
        <translation>專輯增益更能還原創作者想表達的情感。
使用 foobar2000 等軟體掃描專輯增益時，會把專輯中的所有音軌合併為一個音訊檔案進行分析。因此，如果音樂庫中的專輯資料不完整，分析結果可能不準確。</translation>
    </message>
    <message>
        <source>Preamplifier</source>
        <translation>前置放大</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>數值</translation>
    </message>
    <message>
        <source>Replay gain will increase the volume of quiet music and decrease the volume of pop music. You can fine-tune the volume through the preamplifier.</source>
        <translation>回放增益會提高安靜音樂的音量、降低流行音樂的音量。可以透過前置放大微調音量。</translation>
    </message>
</context>
</TS>

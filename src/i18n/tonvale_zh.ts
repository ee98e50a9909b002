<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AboutPage</name>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Connect your music</source>
        <translation>连接你的音乐</translation>
    </message>
    <message>
        <source>Current Version</source>
        <translation>当前版本</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>New version available</source>
        <translation>发现新版本</translation>
    </message>
    <message>
        <source>Already the latest version</source>
        <translation>已是最新版本</translation>
    </message>
    <message>
        <source>Developer</source>
        <translation>开发者</translation>
    </message>
    <message>
        <source>Feedback and Suggestions</source>
        <translation>意见与建议</translation>
    </message>
    <message>
        <source>Official Website</source>
        <translation>官方网站</translation>
    </message>
    <message>
        <source>Already in developer mode</source>
        <translation>已处于开发者模式</translation>
    </message>
    <message numerus="yes">
        <source>Tap %n more times to enter developer mode</source>
        <translation>
            <numerusform>还需点击 %n 次进入开发者模式</numerusform>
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
        <translation>创建歌单</translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation>我喜欢的</translation>
    </message>
    <message numerus="yes">
        <source>%n songs</source>
        <translation>
            <numerusform>%n 首歌曲</numerusform>
        </translation>
    </message>
    <message>
        <source>Skip Duplicate Songs</source>
        <translation>跳过重复歌曲</translation>
    </message>
</context>
<context>
    <name>AlbumsPage</name>
    <message>
        <source>Album</source>
        <translation>专辑</translation>
    </message>
    <message>
        <source>Unknown Genre</source>
        <translation>Unknown Genre</translation>
    </message>
    <message>
        <source>Search Album/Artist</source>
        <translation>搜索专辑/歌手</translation>
    </message>
    <message>
        <source>Sort Method</source>
        <translation>排序方式</translation>
    </message>
    <message>
        <source>Please Select Sorting Method</source>
        <translation>请选择排序方式</translation>
    </message>
    <message>
        <source>Sort by Release Date</source>
        <translation>按发行时间排序</translation>
    </message>
    <message>
        <source>Sort by Release Date Descending</source>
        <translation>按发行时间倒序</translation>
    </message>
    <message>
        <source>Filter by Album Type</source>
        <translation>按专辑类型筛选</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>现场</translation>
    </message>
    <message>
        <source>Single &amp; EP</source>
        <translation>单曲和 EP</translation>
    </message>
    <message>
        <source>Compilation</source>
        <translation>合集</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Add to Queue</source>
        <translation>添加到播放队列</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
</context>
<context>
    <name>AlbumsPageRules</name>
    <message>
        <source>Filter by Album Type</source>
        <translation>按专辑类型筛选</translation>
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
        <translation>关闭窗口</translation>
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
        <translation>播放/暂停</translation>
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
        <translation>音量减</translation>
    </message>
    <message>
        <source>Like Song</source>
        <translation>喜欢歌曲</translation>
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
        <translation>缩放</translation>
    </message>
    <message>
        <source>Toggle Full Screen</source>
        <translation>切换全屏</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>常见问题</translation>
    </message>
    <message>
        <source>Official Website</source>
        <translation>官网</translation>
    </message>
    <message>
        <source>Feedback and Suggestions</source>
        <translation>反馈与建议</translation>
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
        <translation>暂无数据</translation>
    </message>
</context>
<context>
    <name>ArtistInfoController</name>
    <message>
        <source>Operation failed</source>
        <translation>操作失败</translation>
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
        <translation>匹配失败</translation>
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
        <translation>自动匹配</translation>
    </message>
    <message>
        <source>Unorganized Songs Detection</source>
        <translation>未整理歌曲检测</translation>
    </message>
    <message>
        <source>Albums</source>
        <translation>专辑</translation>
    </message>
    <message>
        <source>Similar</source>
        <translation>相似歌手</translation>
    </message>
    <message>
        <source>Duplicate Song Detection</source>
        <translation>重复歌曲检测</translation>
    </message>
</context>
<context>
    <name>ArtistSongsTab</name>
    <message>
        <source>Load Error</source>
        <translation>加载失败</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>暂无数据</translation>
    </message>
    <message>
        <source>Play All</source>
        <translation>全部播放</translation>
    </message>
    <message>
        <source>Shuffle Play</source>
        <translation>随机播放</translation>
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
        <translation>专辑艺术家</translation>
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
        <translation>已暂停</translation>
    </message>
</context>
<context>
    <name>AudioQuality</name>
    <message>
        <source>Lossless (No transcoding)</source>
        <translation>无损（不转码）</translation>
    </message>
    <message>
        <source>Very High (320K)</source>
        <translation>极高（320K）</translation>
    </message>
    <message>
        <source>Standard (192K)</source>
        <translation>标准（192K）</translation>
    </message>
    <message>
        <source>Low (128K)</source>
        <translation>较低（128K）</translation>
    </message>
    <message>
        <source>High (256K)</source>
        <translation>较高（256K）</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>标准</translation>
    </message>
</context>
<context>
    <name>AutoDownloadPage</name>
    <message>
        <source>Download When Launched</source>
        <translation>启动时下载</translation>
    </message>
    <message>
        <source>Playlist</source>
        <translation>歌单</translation>
    </message>
    <message>
        <source>After the application starts, if it is on a Wi-Fi network, it will automatically download the songs in the playlist.</source>
        <translation>应用启动后，如果处于 Wi-Fi 网络，将自动下载歌单中的歌曲。</translation>
    </message>
    <message>
        <source>Download Audio Quality</source>
        <translation>下载音质</translation>
    </message>
    <message>
        <source>Favorite Songs</source>
        <translation>我喜欢的音乐</translation>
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
        <translation>自动播放</translation>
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
        <translation>正在连接服务器</translation>
    </message>
    <message>
        <source>Loading data...</source>
        <translation>加载数据中...</translation>
    </message>
    <message>
        <source>Getting song...</source>
        <translation>获取歌曲中...</translation>
    </message>
    <message>
        <source>Getting album...</source>
        <translation>获取专辑中...</translation>
    </message>
    <message>
        <source>Getting artist...</source>
        <translation>获取歌手中...</translation>
    </message>
    <message>
        <source>Audio download task</source>
        <translation>音频下载任务</translation>
    </message>
    <message>
        <source>Syncing song data (%1)</source>
        <translation>同步歌曲数据中 (%1)</translation>
    </message>
    <message>
        <source>Syncing album data (%1)</source>
        <translation>同步专辑数据中 (%1)</translation>
    </message>
    <message>
        <source>Syncing artist data (%1)</source>
        <translation>同步歌手数据中 (%1)</translation>
    </message>
    <message>
        <source>Not started downloading</source>
        <translation>等待下载</translation>
    </message>
    <message>
        <source>Task %1</source>
        <translation>任务 %1</translation>
    </message>
    <message>
        <source>Cancel Current Tasks</source>
        <translation>取消当前任务</translation>
    </message>
    <message>
        <source>Could not connect to the server. Choose another server or check the settings.</source>
        <translation>无法连接服务器，请切换服务器或检查设置。</translation>
    </message>
    <message numerus="yes">
        <source>Downloading %n songs</source>
        <translation>
            <numerusform>正在下载 %n 首歌曲</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>BackgroundTaskPanel</name>
    <message>
        <source>Background Task</source>
        <translation>后台任务</translation>
    </message>
</context>
<context>
    <name>ConnectPage</name>
    <message>
        <source>Privacy Policy</source>
        <translation>隐私政策</translation>
    </message>
    <message>
        <source>Tonvale keeps the addresses, user names and library data of your servers on this computer; passwords and tokens go to the system keychain. Nothing is sent anywhere but to the servers you add.</source>
        <translation>Tonvale 将服务器的地址、用户名和音乐库数据保存在本机；密码和令牌保存在系统钥匙串中。除了你添加的服务器，不会向任何地方发送数据。</translation>
    </message>
    <message>
        <source>Agree and Continue</source>
        <translation>同意并继续</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Connect to</source>
        <translation>连接到</translation>
    </message>
    <message>
        <source>Or</source>
        <translation>或者</translation>
    </message>
    <message>
        <source>Add by QR Code</source>
        <translation>扫码添加</translation>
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
        <translation> 已启用</translation>
    </message>
    <message>
        <source>Long press the confirm key to switch </source>
        <translation>长按确认键切换 </translation>
    </message>
</context>
<context>
    <name>ConnectionEditPage</name>
    <message>
        <source>Add failed</source>
        <translation>添加失败</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
</context>
<context>
    <name>ConnectionLines</name>
    <message>
        <source>Main network</source>
        <translation>主线路</translation>
    </message>
    <message>
        <source>Backup network</source>
        <translation>备用线路</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>连接中...</translation>
    </message>
    <message>
        <source>Connect Failed</source>
        <translation>连接失败</translation>
    </message>
</context>
<context>
    <name>ConnectionLinesPage</name>
    <message>
        <source>Connection</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Online Music Quality</source>
        <translation>在线音质</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Delete Success</source>
        <translation>删除成功</translation>
    </message>
    <message>
        <source>Delete failed</source>
        <translation>删除失败</translation>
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
        <translation>自定义 API</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Prefer Server API</source>
        <translation>优先使用服务器 API</translation>
    </message>
    <message>
        <source>Only use custom API when server API has no data.</source>
        <translation>仅在服务器 API 无数据时使用自定义 API。</translation>
    </message>
    <message>
        <source>Authentication Info</source>
        <translation>认证信息</translation>
    </message>
    <message>
        <source>Authentication info will be sent as the Authorization header. For more info, please refer to the custom API documentation.</source>
        <translation>认证信息将作为 Authorization 请求头发送。更多信息请参阅自定义 API 文档。</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>可选</translation>
    </message>
    <message>
        <source>the custom API documentation.</source>
        <translation>自定义 API 文档。</translation>
    </message>
    <message>
        <source>Lyric API</source>
        <translation>歌词 API</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>Last Request Info</source>
        <translation>最近请求信息</translation>
    </message>
    <message>
        <source>Lyric Confirm API</source>
        <translation>歌词确认 API</translation>
    </message>
    <message>
        <source>Cover API</source>
        <translation>封面 API</translation>
    </message>
    <message>
        <source>Load Album Cover</source>
        <translation>加载专辑封面</translation>
    </message>
    <message>
        <source>Load Artist Avatar</source>
        <translation>加载艺术家头像</translation>
    </message>
    <message>
        <source>Song Detail API</source>
        <translation>歌曲详情 API</translation>
    </message>
    <message>
        <source>Path Replacement</source>
        <translation>路径替换</translation>
    </message>
    <message>
        <source>Translation API</source>
        <translation>翻译 API</translation>
    </message>
    <message>
        <source>Target Language</source>
        <translation>目标语言</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Lyric text is sent to the chosen translation service and leaves this computer.</source>
        <translation>歌词文本会发送到所选的翻译服务，离开本机。</translation>
    </message>
    <message>
        <source>Base URL</source>
        <translation>基础地址</translation>
    </message>
    <message>
        <source>Please Enter</source>
        <translation>请输入</translation>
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
        <translation>百度翻译需要用户自行申请 APP ID，申请地址</translation>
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
        <translation>无</translation>
    </message>
    <message>
        <source>Google Translate</source>
        <translation>谷歌翻译</translation>
    </message>
    <message>
        <source>Baidu Translate</source>
        <translation>百度翻译</translation>
    </message>
    <message>
        <source>Save Success</source>
        <translation>保存成功</translation>
    </message>
    <message>
        <source>After configuration, you can jump to the corresponding webpage from the song details page.</source>
        <translation>配置后，可以从歌曲详情页跳转到对应网页。</translation>
    </message>
</context>
<context>
    <name>CustomBackgroundController</name>
    <message>
        <source>Import Failed</source>
        <translation>导入失败</translation>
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
        <translation>自定义背景</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>Blur Level: </source>
        <translation>模糊程度：</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
</context>
<context>
    <name>CustomContentPage</name>
    <message>
        <source>Custom Content</source>
        <translation>自定义内容</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Lyric Ending Tips</source>
        <translation>歌词结束提示</translation>
    </message>
    <message>
        <source>Please Enter</source>
        <translation>请输入</translation>
    </message>
    <message>
        <source>End</source>
        <translation>结束</translation>
    </message>
    <message>
        <source>Support the following variables:</source>
        <translation>支持以下变量：</translation>
    </message>
    <message>
        <source> - Next Song Title</source>
        <translation> - 下一首歌曲标题</translation>
    </message>
    <message>
        <source> - Next Song Artist</source>
        <translation> - 下一首歌曲艺术家</translation>
    </message>
    <message>
        <source> - Next Song Album</source>
        <translation> - 下一首歌曲专辑</translation>
    </message>
    <message>
        <source>List Ending Tips</source>
        <translation>列表结束提示</translation>
    </message>
    <message>
        <source>Hitokoto API</source>
        <translation>一言 API</translation>
    </message>
    <message>
        <source>After using the Hitokoto API, custom content will be invalid</source>
        <translation>使用一言 API 后，自定义内容将失效</translation>
    </message>
    <message>
        <source>API Configuration</source>
        <translation>API 配置</translation>
    </message>
    <message>
        <source>API data from </source>
        <translation>API 数据来自 </translation>
    </message>
    <message>
        <source>Hitokoto Type Selector</source>
        <translation>一言类型选择</translation>
    </message>
    <message>
        <source>Type (Multiple Choice)</source>
        <translation>类型（多选）</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>Animation</source>
        <translation>动画</translation>
    </message>
    <message>
        <source>Comic</source>
        <translation>漫画</translation>
    </message>
    <message>
        <source>Game</source>
        <translation>游戏</translation>
    </message>
    <message>
        <source>Literature</source>
        <translation>文学</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>原创</translation>
    </message>
    <message>
        <source>From Internet</source>
        <translation>来自网络</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Film and Television</source>
        <translation>影视</translation>
    </message>
    <message>
        <source>Poetry</source>
        <translation>诗词</translation>
    </message>
    <message>
        <source>Netease Cloud</source>
        <translation>网易云</translation>
    </message>
    <message>
        <source>Philosophy</source>
        <translation>哲学</translation>
    </message>
    <message>
        <source>Joke</source>
        <translation>抖机灵</translation>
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
        <translation>发送数据</translation>
    </message>
    <message>
        <source>Receive Data</source>
        <translation>接收数据</translation>
    </message>
    <message>
        <source>Custom API</source>
        <translation>自定义 API</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>网络设置</translation>
    </message>
    <message>
        <source>Library List</source>
        <translation>资料库列表</translation>
    </message>
    <message>
        <source>Check that %1 shows this code: %2</source>
        <translation>请确认 %1 显示的是此验证码：%2</translation>
    </message>
    <message>
        <source>Proxy: %1</source>
        <translation>代理：%1</translation>
    </message>
    <message>
        <source>Proxy off (%1)</source>
        <translation>代理已关闭（%1）</translation>
    </message>
    <message>
        <source>No proxy</source>
        <translation>无代理</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Send to %1</source>
        <translation>发送到 %1</translation>
    </message>
    <message>
        <source>Waiting for %1 to receive...</source>
        <translation>等待 %1 接收...</translation>
    </message>
    <message>
        <source>Sent Failed</source>
        <translation>发送失败</translation>
    </message>
    <message>
        <source>Sent Success</source>
        <translation>发送成功</translation>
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
        <translation>确定要从服务器删除“%1”的重复歌曲吗？</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Not connected to the music service</source>
        <translation>未连接到音乐服务</translation>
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
        <translation>确定要删除本地文件: %1？</translation>
    </message>
    <message>
        <source>Are you sure you want to delete %1 local files?</source>
        <translation>确定要删除 %1 个本地文件？</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Also delete from server</source>
        <translation>同时从服务器删除</translation>
    </message>
    <message>
        <source>Delete Success</source>
        <translation>删除成功</translation>
    </message>
    <message>
        <source>Delete failed</source>
        <translation>删除失败</translation>
    </message>
</context>
<context>
    <name>DeveloperPage</name>
    <message>
        <source>Developer</source>
        <translation>开发者</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>日志</translation>
    </message>
    <message>
        <source>Log Level</source>
        <translation>日志级别</translation>
    </message>
    <message>
        <source>Miscellaneous</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Clear Database Cache</source>
        <translation>清除数据库缓存</translation>
    </message>
    <message>
        <source>Audio Output Device</source>
        <translation>音频输出设备</translation>
    </message>
    <message>
        <source>Saved successfully, effective on next launch</source>
        <translation>保存成功，下次启动生效</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>The songs forget their cached and downloaded files, saved lyrics, lyric offsets and play progress, and the playlists their own order. The files stay on disk, shown as not downloaded. Continue Operation?</source>
        <translation>歌曲将不再记得已缓存和已下载的文件、保存的歌词、歌词偏移和播放进度，歌单也将失去自定义顺序。文件仍留在磁盘上，并显示为未下载。是否继续操作？</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确认</translation>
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
        <translation>下载设置</translation>
    </message>
    <message>
        <source>Start Download</source>
        <translation>开始下载</translation>
    </message>
    <message>
        <source>Download Location</source>
        <translation>下载位置</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>更改</translation>
    </message>
    <message>
        <source>Download Quality</source>
        <translation>下载音质</translation>
    </message>
    <message>
        <source>No download location selected</source>
        <translation>未选择下载位置</translation>
    </message>
    <message numerus="yes">
        <source>Added %n songs to download queue</source>
        <translation>
            <numerusform>共添加 %n 首歌曲到下载队列</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DownloadManagePage</name>
    <message>
        <source>No download task</source>
        <translation>暂无下载任务</translation>
    </message>
    <message>
        <source>Server is transcoding...</source>
        <translation>服务端转码中……</translation>
    </message>
    <message>
        <source>Download Manage</source>
        <translation>下载管理</translation>
    </message>
    <message>
        <source>Pause All</source>
        <translation>全部暂停</translation>
    </message>
    <message>
        <source>Start All</source>
        <translation>全部开始</translation>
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
        <translation>待下载</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>正在下载</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>已暂停</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>失败</translation>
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
        <translation>发行日期更早</translation>
    </message>
    <message>
        <source>Starred</source>
        <translation>已收藏</translation>
    </message>
    <message numerus="yes">
        <source>Added to %n playlists</source>
        <translation>
            <numerusform>已加入 %n 个歌单</numerusform>
        </translation>
    </message>
    <message>
        <source>Same as album name</source>
        <translation>与专辑名相同</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>详情</translation>
    </message>
    <message>
        <source>After deleting the song on the server, remember to manually synchronize the application data~</source>
        <translation>删除服务端歌曲后，记得手动同步应用数据哦～</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Add to Playlist</source>
        <translation>添加到歌单</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Keep this one, delete the others</source>
        <translation>保留此首，删除其他</translation>
    </message>
</context>
<context>
    <name>DuplicateGroupPage</name>
    <message>
        <source>Duplicate Song Detection</source>
        <translation>重复歌曲检测</translation>
    </message>
</context>
<context>
    <name>EmptyStateView</name>
    <message>
        <source>It seems like aliens have been here...</source>
        <translation>外星人好像来过这里...</translation>
    </message>
</context>
<context>
    <name>ExitSequence</name>
    <message>
        <source>Exiting app...</source>
        <translation>正在退出应用...</translation>
    </message>
</context>
<context>
    <name>FeedbackPage</name>
    <message>
        <source>Feedback and Suggestions</source>
        <translation>意见与建议</translation>
    </message>
    <message>
        <source>Latest Log</source>
        <translation>最新日志</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Send by Email</source>
        <translation>通过邮件发送</translation>
    </message>
    <message>
        <source>Issue on Github</source>
        <translation>在 Github 提交问题</translation>
    </message>
    <message>
        <source>Problem Feedback</source>
        <translation>问题反馈</translation>
    </message>
    <message>
        <source>Feature Request</source>
        <translation>功能建议</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Please select feedback type</source>
        <translation>请选择反馈类型</translation>
    </message>
    <message>
        <source>Cannot open email app</source>
        <translation>无法打开邮件应用</translation>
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
        <translation>专辑</translation>
    </message>
    <message>
        <source>Songs</source>
        <translation>歌曲</translation>
    </message>
    <message>
        <source>Multi Select</source>
        <translation>多选</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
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
        <translation>受服务端限制，需要选择分区后才能显示流派列表</translation>
    </message>
    <message>
        <source>Go to Settings</source>
        <translation>前往设置</translation>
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
        <translation>增强手势</translation>
    </message>
    <message>
        <source>Control Bar</source>
        <translation>控制栏</translation>
    </message>
    <message>
        <source>Double Tap Cover to Favorite Song</source>
        <translation>双击封面收藏歌曲</translation>
    </message>
    <message>
        <source>Double Tap Lyric to Toggle Translation/Next Line</source>
        <translation>双击歌词切换翻译/下一行</translation>
    </message>
    <message>
        <source>Double Tap List Icon to Jump to Playing List</source>
        <translation>双击列表图标跳转到播放列表</translation>
    </message>
</context>
<context>
    <name>Global</name>
    <message>
        <source>Re-logging in...</source>
        <translation>重新登录中...</translation>
    </message>
</context>
<context>
    <name>HelpPage</name>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Sync Data</source>
        <translation>同步数据</translation>
    </message>
    <message>
        <source>MPV Configuration</source>
        <translation>MPV 配置</translation>
    </message>
    <message>
        <source>Shortcuts</source>
        <translation>快捷键</translation>
    </message>
    <message>
        <source>Application Language</source>
        <translation>应用语言</translation>
    </message>
    <message>
        <source>Use System Language</source>
        <translation>跟随系统语言</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Chinese(Simplified)</source>
        <translation>简体中文</translation>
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
        <translation>常见问题</translation>
    </message>
    <message>
        <source>Send Data to Another Device</source>
        <translation>发送数据到另一台设备</translation>
    </message>
</context>
<context>
    <name>HomeLoadingIndicator</name>
    <message>
        <source>Loading recommended data (%1)</source>
        <translation>正在加载推荐数据 (%1)</translation>
    </message>
</context>
<context>
    <name>HomePage</name>
    <message>
        <source>Suggestion</source>
        <translation>推荐</translation>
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
        <translation>暂无数据</translation>
    </message>
    <message>
        <source>Daily Recommended</source>
        <translation>每日推荐</translation>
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
        <translation>经常播放</translation>
    </message>
    <message>
        <source>Random Albums</source>
        <translation>随机专辑</translation>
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
        <translation>每日推荐</translation>
    </message>
    <message>
        <source>Favorite Songs</source>
        <translation>我喜欢的音乐</translation>
    </message>
    <message>
        <source>Local</source>
        <translation>本地音乐</translation>
    </message>
    <message>
        <source>Playlists</source>
        <translation>歌单</translation>
    </message>
    <message>
        <source>Recently Played</source>
        <translation>最近播放</translation>
    </message>
    <message>
        <source>Frequently Played</source>
        <translation>经常播放</translation>
    </message>
    <message>
        <source>Random Albums</source>
        <translation>随机专辑</translation>
    </message>
    <message>
        <source>Created at: </source>
        <translation>创建于 </translation>
    </message>
</context>
<context>
    <name>HostQualityPage</name>
    <message>
        <source>Online Music Quality</source>
        <translation>在线音质</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>默认</translation>
    </message>
</context>
<context>
    <name>HotkeyBloc</name>
    <message>
        <source>The hotkey %1 is used by another program</source>
        <translation>热键 %1 已被其他程序占用</translation>
    </message>
    <message>
        <source>System hotkeys are not available on this desktop</source>
        <translation>此桌面不支持系统热键</translation>
    </message>
</context>
<context>
    <name>HotkeysPage</name>
    <message>
        <source>Play/Pause</source>
        <translation>播放/暂停</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>空格键</translation>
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
        <translation>音量减</translation>
    </message>
    <message>
        <source>Favorite/Unfavorite</source>
        <translation>收藏/取消收藏</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>关闭窗口</translation>
    </message>
    <message>
        <source>Mini Window</source>
        <translation>小窗模式</translation>
    </message>
    <message>
        <source>Enter Playing Page</source>
        <translation>进入播放页面</translation>
    </message>
    <message>
        <source>Back to Previous Page</source>
        <translation>返回上级页面</translation>
    </message>
    <message>
        <source>Enter Search Page</source>
        <translation>进入搜索页面</translation>
    </message>
    <message>
        <source>Shortcuts</source>
        <translation>快捷键</translation>
    </message>
    <message>
        <source>App Shortcuts</source>
        <translation>应用内快捷键</translation>
    </message>
    <message>
        <source>System Hotkey</source>
        <translation>系统热键</translation>
    </message>
</context>
<context>
    <name>LatestRequestPage</name>
    <message>
        <source>Latest Request</source>
        <translation>最近请求</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Request Address</source>
        <translation>请求地址</translation>
    </message>
    <message>
        <source>Request Method</source>
        <translation>请求方法</translation>
    </message>
    <message>
        <source>Request Header</source>
        <translation>请求头</translation>
    </message>
    <message>
        <source>Response Code</source>
        <translation>响应码</translation>
    </message>
    <message>
        <source>Response Header</source>
        <translation>响应头</translation>
    </message>
    <message>
        <source>Response Body</source>
        <translation>响应体</translation>
    </message>
</context>
<context>
    <name>LibraryAliasPage</name>
    <message>
        <source>Alias</source>
        <translation>别名</translation>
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
        <translation>资料库列表</translation>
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
        <translation>使用此资料库</translation>
    </message>
    <message>
        <source>User Settings</source>
        <translation>用户设置</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>用户名</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Library Management</source>
        <translation>资料库管理</translation>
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
        <translation>直连模式</translation>
    </message>
    <message>
        <source>Current Section</source>
        <translation>当前分区</translation>
    </message>
    <message>
        <source>Alias</source>
        <translation>别名</translation>
    </message>
    <message>
        <source>Server URLs</source>
        <translation>连接线路</translation>
    </message>
    <message>
        <source>Delete Library</source>
        <translation>删除资料库</translation>
    </message>
    <message>
        <source>Library</source>
        <translation>资料库</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>Not Set</source>
        <translation>未设置</translation>
    </message>
    <message>
        <source>All Sections</source>
        <translation>全部分区</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Need to sync data now?</source>
        <translation>是否需要立即同步数据？</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Do you want to return to the homepage?</source>
        <translation>是否返回首页？</translation>
    </message>
    <message>
        <source>Delete failed</source>
        <translation>删除失败</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Are you sure you want to Delete this Library?</source>
        <translation>确定要删除此资料库吗？</translation>
    </message>
    <message>
        <source>Save Success</source>
        <translation>保存成功</translation>
    </message>
    <message>
        <source>Wrong password</source>
        <translation>密码错误</translation>
    </message>
    <message>
        <source>Albums</source>
        <translation>专辑</translation>
    </message>
    <message>
        <source>Artists</source>
        <translation>歌手</translation>
    </message>
    <message>
        <source>Playlists</source>
        <translation>歌单</translation>
    </message>
    <message>
        <source>Temporarily Unavailable</source>
        <translation>暂不可用</translation>
    </message>
</context>
<context>
    <name>LibraryListPage</name>
    <message>
        <source>Library List</source>
        <translation>资料库列表</translation>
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
        <translation>密码</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>新密码</translation>
    </message>
    <message>
        <source>Change the login password saved by the application</source>
        <translation>调整应用保存的登录密码</translation>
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
        <translation>加载失败</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>加载中...</translation>
    </message>
</context>
<context>
    <name>LogViewerPage</name>
    <message>
        <source>Latest Log</source>
        <translation>最新日志</translation>
    </message>
    <message>
        <source>No log file</source>
        <translation>没有日志文件</translation>
    </message>
</context>
<context>
    <name>LoginBloc</name>
    <message>
        <source>Wrong username or password</source>
        <translation>用户名或密码错误</translation>
    </message>
    <message>
        <source>Invalid username or password</source>
        <translation>用户名或密码无效</translation>
    </message>
    <message>
        <source>Response parse error</source>
        <translation>响应解析错误</translation>
    </message>
    <message>
        <source>Server error</source>
        <translation>服务器错误</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>Missing parameter</source>
        <translation>缺少参数</translation>
    </message>
    <message>
        <source>Client version too low</source>
        <translation>客户端版本过低</translation>
    </message>
    <message>
        <source>Server version too low</source>
        <translation>服务器版本过低</translation>
    </message>
    <message>
        <source>Unsupported authentication method</source>
        <translation>不支持的认证方式</translation>
    </message>
    <message>
        <source>Insufficient permissions</source>
        <translation>权限不足</translation>
    </message>
    <message>
        <source>Trial expired</source>
        <translation>试用期已过</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>未找到</translation>
    </message>
    <message>
        <source>Two-factor authentication required</source>
        <translation>需要两步验证</translation>
    </message>
</context>
<context>
    <name>LoginForm</name>
    <message>
        <source>Login</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Host Address</source>
        <translation>主机地址</translation>
    </message>
    <message>
        <source>Address or QuickConnect ID</source>
        <translation>地址或 QuickConnect ID</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>用户名</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Direct mode will bypass the data synchronization process between the application and the server, directly using data from the server. This can be useful when the music library is large, but some functions may be limited.</source>
        <translation>直连模式将跳过应用与服务器之间的数据同步，直接使用服务器的数据。音乐库很大时这会很有用，但部分功能可能受限。</translation>
    </message>
    <message>
        <source>Direct Mode</source>
        <translation>直连模式</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Reselect</source>
        <translation>重新选择</translation>
    </message>
    <message>
        <source>Host address cannot be empty</source>
        <translation>主机地址不能为空</translation>
    </message>
    <message>
        <source>Address or QuickConnect ID cannot be empty</source>
        <translation>地址或 QuickConnect ID 不能为空</translation>
    </message>
    <message>
        <source>Username cannot be empty</source>
        <translation>用户名不能为空</translation>
    </message>
    <message>
        <source>Password cannot be empty</source>
        <translation>密码不能为空</translation>
    </message>
</context>
<context>
    <name>LoginResultPanel</name>
    <message>
        <source>Logging in...</source>
        <translation>登录中...</translation>
    </message>
    <message>
        <source>Login Success</source>
        <translation>登录成功</translation>
    </message>
    <message>
        <source>Please enjoy the ocean of music~</source>
        <translation>尽情畅游音乐的海洋吧~</translation>
    </message>
    <message>
        <source>Enter Home Page</source>
        <translation>进入首页</translation>
    </message>
    <message>
        <source>Login Failed</source>
        <translation>登录失败</translation>
    </message>
    <message>
        <source>Please check your network or credentials</source>
        <translation>请检查网络或账号密码</translation>
    </message>
    <message>
        <source>Relogin</source>
        <translation>重新登录</translation>
    </message>
    <message>
        <source>Enter Verification Code</source>
        <translation>输入验证码</translation>
    </message>
    <message>
        <source>6-digit verification code</source>
        <translation>6 位验证码</translation>
    </message>
    <message>
        <source>The device will be remembered after successful login</source>
        <translation>登录成功后将记住此设备</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>继续</translation>
    </message>
    <message>
        <source>Please select a media library</source>
        <translation>请选择媒体库</translation>
    </message>
    <message>
        <source>Select Login URL</source>
        <translation>选择登录地址</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>登录</translation>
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
        <translation>音乐服务</translation>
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
        <translation>长音频</translation>
    </message>
    <message>
        <source>Long Audio Determination Condition</source>
        <translation>长音频判定条件</translation>
    </message>
    <message>
        <source>Duration longer than </source>
        <translation>时长超过 </translation>
    </message>
    <message>
        <source>Please enter duration</source>
        <translation>请输入时长</translation>
    </message>
    <message>
        <source> minutes</source>
        <translation> 分钟</translation>
    </message>
    <message>
        <source>Ignore long audio during playback</source>
        <translation>播放时忽略长音频</translation>
    </message>
    <message>
        <source>Remember Playback Speed</source>
        <translation>记住播放速度</translation>
    </message>
    <message>
        <source>Remember Playback Progress</source>
        <translation>记住播放进度</translation>
    </message>
    <message>
        <source>Rewind Duration</source>
        <translation>后退时长</translation>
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
        <translation>时长不能少于 3 分钟</translation>
    </message>
</context>
<context>
    <name>LyricSettingsPage</name>
    <message>
        <source>Lyric Settings</source>
        <translation>歌词设置</translation>
    </message>
    <message>
        <source>Lyrics Notify</source>
        <translation>歌词通知</translation>
    </message>
    <message>
        <source>Ignore Short Lyrics</source>
        <translation>忽略短歌词</translation>
    </message>
    <message>
        <source>Lyrics Notification Offset</source>
        <translation>歌词通知偏移</translation>
    </message>
    <message>
        <source>Status Bar Lyric</source>
        <translation>状态栏歌词</translation>
    </message>
    <message>
        <source>Status Bar Lyric Width</source>
        <translation>状态栏歌词宽度</translation>
    </message>
    <message>
        <source>Song control buttons will automatically appear when the mouse moves over the lyrics.</source>
        <translation>鼠标移到歌词上时会自动显示歌曲控制按钮。</translation>
    </message>
</context>
<context>
    <name>LyricStylePage</name>
    <message>
        <source>Lyrics style</source>
        <translation>歌词样式</translation>
    </message>
    <message>
        <source>Ignore empty line</source>
        <translation>忽略空行</translation>
    </message>
    <message>
        <source>Current lyric color</source>
        <translation>当前歌词颜色</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>字体大小</translation>
    </message>
    <message>
        <source>Alignment</source>
        <translation>对齐方式</translation>
    </message>
    <message>
        <source>Follow Theme</source>
        <translation>跟随主题</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>红色</translation>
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
        <translation>靛蓝</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>蓝色</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>绿色</translation>
    </message>
    <message>
        <source>Lime</source>
        <translation>青柠色</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>黄色</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>橙色</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>默认</translation>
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
        <translation>居中</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>左对齐</translation>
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
        <translation>歌词</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>Apply Lyrics Offset</source>
        <translation>应用歌词偏移</translation>
    </message>
    <message>
        <source>Cancel Apply Lyrics Offset</source>
        <translation>取消应用歌词偏移</translation>
    </message>
    <message>
        <source>Separate Translation</source>
        <translation>分离翻译</translation>
    </message>
    <message>
        <source>Cancel Separate Translation</source>
        <translation>取消分离翻译</translation>
    </message>
    <message>
        <source>Save Changes</source>
        <translation>保存更改</translation>
    </message>
    <message>
        <source>Cancel Translate Lyrics</source>
        <translation>取消翻译歌词</translation>
    </message>
    <message>
        <source>Translate Lyrics</source>
        <translation>翻译歌词</translation>
    </message>
    <message>
        <source>Please configure the translation service to use</source>
        <translation>请配置翻译服务后使用</translation>
    </message>
    <message>
        <source>The lyric text is sent to the translation service</source>
        <translation>歌词文本将发送到翻译服务</translation>
    </message>
    <message>
        <source>Translation Failed</source>
        <translation>翻译失败</translation>
    </message>
    <message>
        <source>Confirmation Failed</source>
        <translation>歌词确认异常</translation>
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
        <translation>调整歌词</translation>
    </message>
    <message>
        <source>Generate Translation</source>
        <translation>生成翻译</translation>
    </message>
    <message>
        <source>Switch Lyrics</source>
        <translation>切换歌词</translation>
    </message>
    <message>
        <source>No lyrics</source>
        <translation>暂无歌词</translation>
    </message>
    <message>
        <source>Confirmation Failed</source>
        <translation>歌词确认异常</translation>
    </message>
    <message>
        <source>The lyric text is sent to the translation service</source>
        <translation>歌词文本将发送到翻译服务</translation>
    </message>
    <message>
        <source>Translation Failed</source>
        <translation>翻译失败</translation>
    </message>
    <message>
        <source>Current song does not exist</source>
        <translation>当前歌曲不存在</translation>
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
        <translation>顺序播放</translation>
    </message>
    <message>
        <source>Shuffle Play</source>
        <translation>随机播放</translation>
    </message>
    <message>
        <source>Single Loop</source>
        <translation>单曲循环</translation>
    </message>
</context>
<context>
    <name>MiniWindowBar</name>
    <message>
        <source>Favorite</source>
        <translation>喜欢</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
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
        <translation>当前已禁止移动网络下传输歌曲，是否解除限制继续播放？</translation>
    </message>
    <message>
        <source>Lift</source>
        <translation>解除</translation>
    </message>
    <message>
        <source>Lift this time only</source>
        <translation>仅本次解除</translation>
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
        <translation>播放已停止：无法打开这首歌曲</translation>
    </message>
    <message>
        <source>Playback stopped: no audio output device could be opened</source>
        <translation>播放已停止：无法打开音频输出设备</translation>
    </message>
    <message>
        <source>No audio output device could be opened</source>
        <translation>无法打开音频输出设备</translation>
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
        <translation>音频输出驱动</translation>
    </message>
    <message>
        <source>Gapless Audio</source>
        <translation>无缝播放</translation>
    </message>
    <message>
        <source>Recommended</source>
        <translation>推荐</translation>
    </message>
</context>
<context>
    <name>MusicBar</name>
    <message>
        <source>Favorite</source>
        <translation>喜欢</translation>
    </message>
    <message>
        <source>Play mode</source>
        <translation>播放模式</translation>
    </message>
    <message>
        <source>Play queue</source>
        <translation>播放队列</translation>
    </message>
    <message>
        <source>Tonvale</source>
        <translation>Tonvale</translation>
    </message>
    <message>
        <source>Please enjoy the radio program</source>
        <translation>请欣赏电台节目</translation>
    </message>
    <message>
        <source>Connect your music</source>
        <translation>连接你的音乐</translation>
    </message>
    <message>
        <source>Now Playing</source>
        <translation>正在播放</translation>
    </message>
    <message>
        <source>Play/Pause</source>
        <translation>播放/暂停</translation>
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
        <translation>定时停止</translation>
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
        <translation>网络设置</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Enable Proxy</source>
        <translation>启用代理</translation>
    </message>
    <message>
        <source>Proxy Address</source>
        <translation>代理地址</translation>
    </message>
    <message>
        <source>Please do not intercept requests to localhost, as it may cause the song to be unplayable.</source>
        <translation>请不要拦截对 localhost 的请求，否则可能导致歌曲无法播放。</translation>
    </message>
    <message>
        <source>Check Connection</source>
        <translation>检查连接</translation>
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
        <translation>连接成功</translation>
    </message>
    <message>
        <source>Connection Failed</source>
        <translation>连接失败</translation>
    </message>
</context>
<context>
    <name>NowPlayingOverlay</name>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Mini Window</source>
        <translation>小窗模式</translation>
    </message>
    <message>
        <source>Add to playlist</source>
        <translation>添加到歌单</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>Timer</source>
        <translation>定时停止</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>播放速度</translation>
    </message>
    <message>
        <source>Failed to get song info</source>
        <translation>获取歌曲信息失败</translation>
    </message>
</context>
<context>
    <name>NowPlayingPage</name>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>NowPlayingSongRow</name>
    <message>
        <source>Favorite</source>
        <translation>喜欢</translation>
    </message>
    <message>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>Timer</source>
        <translation>定时停止</translation>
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
        <translation>请欣赏电台节目</translation>
    </message>
    <message>
        <source>Connect your music</source>
        <translation>连接你的音乐</translation>
    </message>
</context>
<context>
    <name>NowPlayingTab</name>
    <message>
        <source>Lyrics</source>
        <translation>歌词</translation>
    </message>
    <message>
        <source>Song</source>
        <translation>歌曲</translation>
    </message>
    <message>
        <source>Suggestion</source>
        <translation>推荐</translation>
    </message>
</context>
<context>
    <name>NowPlayingTabPage</name>
    <message>
        <source>Favorite</source>
        <translation>喜欢</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>上一首</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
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
        <translation>在线音质</translation>
    </message>
    <message>
        <source>Wifi network Audio Quality</source>
        <translation>Wi-Fi 网络音质</translation>
    </message>
    <message>
        <source>DLNA Compatible Mode</source>
        <translation>DLNA 兼容模式</translation>
    </message>
    <message>
        <source>Solve the problem of some formats not being playable on DLNA devices through server transcoding</source>
        <translation>通过服务器转码，解决部分格式在 DLNA 设备上无法播放的问题</translation>
    </message>
    <message>
        <source>Transcode Format</source>
        <translation>转码格式</translation>
    </message>
    <message>
        <source>The AAC format may require additional server configuration to play properly.</source>
        <translation>AAC 格式可能需要服务器额外配置才能正常播放。</translation>
    </message>
</context>
<context>
    <name>OutputDevice</name>
    <message>
        <source>Current Device</source>
        <translation>本机</translation>
    </message>
</context>
<context>
    <name>OutputDeviceButton</name>
    <message>
        <source>Output Device</source>
        <translation>输出设备</translation>
    </message>
</context>
<context>
    <name>OutputDevicePickerSheet</name>
    <message>
        <source>Output Device</source>
        <translation>输出设备</translation>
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
        <translation>个性化</translation>
    </message>
    <message>
        <source>General</source>
        <translation>通用</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>主题</translation>
    </message>
    <message>
        <source>Lyrics</source>
        <translation>歌词</translation>
    </message>
    <message>
        <source>Custom Content</source>
        <translation>自定义内容</translation>
    </message>
    <message>
        <source>Home Page</source>
        <translation>首页</translation>
    </message>
    <message>
        <source>Recently and Frequently Played</source>
        <translation>最近与常听</translation>
    </message>
    <message>
        <source>Control Bar</source>
        <translation>控制栏</translation>
    </message>
    <message>
        <source>Always Show Title</source>
        <translation>始终显示标题</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Auto Open Playing Page</source>
        <translation>自动打开播放页</translation>
    </message>
    <message>
        <source>Music Roaming</source>
        <translation>音乐漫游</translation>
    </message>
    <message>
        <source>Auto Keep Screen On</source>
        <translation>自动保持屏幕常亮</translation>
    </message>
    <message>
        <source>Double Click to Play</source>
        <translation>双击播放</translation>
    </message>
    <message>
        <source>Song</source>
        <translation>歌曲</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>专辑</translation>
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
        <translation>快进 30 秒</translation>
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
        <translation>正在连接服务器</translation>
    </message>
    <message>
        <source>device not found</source>
        <translation>未找到设备</translation>
    </message>
</context>
<context>
    <name>PlaylistActions</name>
    <message>
        <source>Delete failed</source>
        <translation>删除失败</translation>
    </message>
    <message>
        <source>Delete Success</source>
        <translation>删除成功</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the playlist %1?</source>
        <translation>确定要删除歌单 %1 吗？</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>The playlist already holds these songs</source>
        <translation>歌单中已有这些歌曲</translation>
    </message>
    <message>
        <source>Add failed</source>
        <translation>添加失败</translation>
    </message>
    <message>
        <source>Added successfully</source>
        <translation>添加成功</translation>
    </message>
    <message>
        <source>Playlist Name</source>
        <translation>歌单名</translation>
    </message>
    <message>
        <source> cannot be empty</source>
        <translation>不能为空</translation>
    </message>
    <message>
        <source>Operation failed</source>
        <translation>操作失败</translation>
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
        <translation>在他人服务器创建公开歌单通常是不受欢迎的行为，是否继续？</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>继续</translation>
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
        <translation>创建歌单</translation>
    </message>
    <message>
        <source>Edit Playlist</source>
        <translation>编辑歌单</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>创建</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Playlist Name</source>
        <translation>歌单名</translation>
    </message>
    <message>
        <source>Please Enter</source>
        <translation>请输入</translation>
    </message>
    <message>
        <source>Public</source>
        <translation>公开</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>备注</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>可选</translation>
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
        <translation>导入歌单前，请确保服务端数据已完全同步至本地</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>继续</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>No file selected</source>
        <translation>未选择文件</translation>
    </message>
    <message>
        <source>Import Failed</source>
        <translation>导入失败</translation>
    </message>
    <message>
        <source>No song found</source>
        <translation>未找到歌曲</translation>
    </message>
    <message>
        <source>Import Success</source>
        <translation>导入成功</translation>
    </message>
    <message>
        <source>Please select the playlist format to export</source>
        <translation>请选择要导出的歌单格式</translation>
    </message>
    <message>
        <source>Export Success</source>
        <translation>导出成功</translation>
    </message>
    <message>
        <source>Export Failed</source>
        <translation>导出失败</translation>
    </message>
</context>
<context>
    <name>PlaylistReorderModel</name>
    <message>
        <source>This operation only takes effect locally</source>
        <translation>此操作仅在本地生效</translation>
    </message>
</context>
<context>
    <name>PlaylistReorderPage</name>
    <message>
        <source>Custom Sorting</source>
        <translation>自定义排序</translation>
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
        <translation>有新设备加入</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>失败</translation>
    </message>
</context>
<context>
    <name>QrCodeScannerPage</name>
    <message>
        <source>Scan QR Code</source>
        <translation>扫描二维码</translation>
    </message>
    <message>
        <source>Choose a Picture of the QR Code</source>
        <translation>选择二维码图片</translation>
    </message>
    <message>
        <source>Pictures (*.png *.jpg *.jpeg *.bmp *.webp)</source>
        <translation>图片 (*.png *.jpg *.jpeg *.bmp *.webp)</translation>
    </message>
    <message>
        <source>Open a picture of the other device&apos;s QR code, or paste it or its address from the clipboard.</source>
        <translation>打开另一台设备二维码的图片，或从剪贴板粘贴二维码或其地址。</translation>
    </message>
    <message>
        <source>Or type the address shown under the QR code</source>
        <translation>或输入二维码下方显示的地址</translation>
    </message>
    <message>
        <source>Scan Result</source>
        <translation>扫描结果</translation>
    </message>
    <message>
        <source>Scanning QR Code...</source>
        <translation>正在扫描二维码...</translation>
    </message>
    <message>
        <source>Scan from Picture File</source>
        <translation>从图片文件扫描</translation>
    </message>
    <message>
        <source>Paste from Clipboard</source>
        <translation>从剪贴板粘贴</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>No QR code found in the picture</source>
        <translation>图片中没有找到二维码</translation>
    </message>
    <message>
        <source>The clipboard holds no QR code or address</source>
        <translation>剪贴板中没有二维码或地址</translation>
    </message>
    <message>
        <source>Unable to perform this operation</source>
        <translation>无法执行此操作</translation>
    </message>
    <message>
        <source>The current client version is too low</source>
        <translation>当前客户端版本过低</translation>
    </message>
</context>
<context>
    <name>QrCodeServicesPage</name>
    <message>
        <source>Add by QR Code</source>
        <translation>扫码添加</translation>
    </message>
    <message>
        <source>No network address to receive on. Connect this computer to a local network and open this page again.</source>
        <translation>没有可用于接收的网络地址。请将此电脑连接到局域网后重新打开此页面。</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source> wants to share data with you</source>
        <translation> 想要与你共享数据</translation>
    </message>
    <message>
        <source>Accept only when the other device shows the same code:</source>
        <translation>仅当另一台设备显示相同的验证码时才接受：</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>接受</translation>
    </message>
    <message>
        <source>Reject</source>
        <translation>拒绝</translation>
    </message>
    <message>
        <source>Device Name</source>
        <translation>设备名称</translation>
    </message>
    <message>
        <source>Please open &apos;Tonvale&apos; on another device, scan the QR code or enter the URL to add.</source>
        <translation>请在另一台设备上打开“Tonvale”，扫描二维码或输入网址进行添加。</translation>
    </message>
    <message>
        <source>Back to Login</source>
        <translation>返回登录</translation>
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
        <translation>电台</translation>
    </message>
    <message>
        <source>Home Page</source>
        <translation>首页</translation>
    </message>
    <message>
        <source>Copy Stream URL</source>
        <translation>复制推流地址</translation>
    </message>
    <message>
        <source>Unsupported stream address</source>
        <translation>不支持的推流地址</translation>
    </message>
    <message>
        <source>Unsupported home page address</source>
        <translation>不支持的首页地址</translation>
    </message>
</context>
<context>
    <name>RelativeTime</name>
    <message>
        <source>a moment ago</source>
        <translation>刚刚</translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s) ago</source>
        <translation>
            <numerusform>%n 分钟前</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hour(s) ago</source>
        <translation>
            <numerusform>%n 小时前</numerusform>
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
            <numerusform>%n 个月前</numerusform>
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
        <translation>搜索历史</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清空</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>暂无数据</translation>
    </message>
    <message>
        <source>Artists</source>
        <translation>歌手</translation>
    </message>
    <message>
        <source>Albums</source>
        <translation>专辑</translation>
    </message>
    <message>
        <source>Playlists</source>
        <translation>歌单</translation>
    </message>
    <message>
        <source>Songs</source>
        <translation>歌曲</translation>
    </message>
    <message>
        <source>Multi Select</source>
        <translation>多选</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Delete Success</source>
        <translation>删除成功</translation>
    </message>
</context>
<context>
    <name>SelectArtistPage</name>
    <message>
        <source>Select Artist</source>
        <translation>选择艺术家</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>歌手</translation>
    </message>
    <message>
        <source>Album Artist</source>
        <translation>专辑艺术家</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>The timer is currently running, do you want to cancel it?</source>
        <translation>定时器正在运行，是否取消？</translation>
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
        <translation>传输</translation>
    </message>
    <message>
        <source>Cache When Playing</source>
        <translation>边听边存</translation>
    </message>
    <message>
        <source>Max Cache Size</source>
        <translation>最大缓存</translation>
    </message>
    <message>
        <source>Online Music Quality</source>
        <translation>在线音质</translation>
    </message>
    <message>
        <source>Download When Launched</source>
        <translation>启动时下载</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Loop Playback</source>
        <translation>循环播放</translation>
    </message>
    <message>
        <source>Play When Launched</source>
        <translation>启动时播放</translation>
    </message>
    <message>
        <source>Sleep Timer</source>
        <translation>定时关闭</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>音量</translation>
    </message>
    <message>
        <source>Long Audio</source>
        <translation>长音频</translation>
    </message>
    <message>
        <source>Music Library</source>
        <translation>音乐库</translation>
    </message>
    <message>
        <source>Library List</source>
        <translation>音乐库列表</translation>
    </message>
    <message>
        <source>Library</source>
        <translation>音乐库</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>Personalization</source>
        <translation>个性化</translation>
    </message>
    <message>
        <source>Custom API</source>
        <translation>自定义 API</translation>
    </message>
    <message>
        <source>Storage Management</source>
        <translation>存储管理</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>网络设置</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>About to stop</source>
        <translation>即将停止</translation>
    </message>
    <message numerus="yes">
        <source>Remaining %n minutes</source>
        <translation>
            <numerusform>剩余 %n 分钟</numerusform>
        </translation>
    </message>
    <message>
        <source>Timer canceled</source>
        <translation>定时已取消</translation>
    </message>
    <message>
        <source>Enhanced Gestures</source>
        <translation>增强手势</translation>
    </message>
</context>
<context>
    <name>SharedActions</name>
    <message>
        <source>Copy Success</source>
        <translation>复制成功</translation>
    </message>
</context>
<context>
    <name>Sidebar</name>
    <message>
        <source>Suggestion</source>
        <translation>推荐</translation>
    </message>
    <message>
        <source>Music Library</source>
        <translation>音乐库</translation>
    </message>
    <message>
        <source>Library List</source>
        <translation>资料库列表</translation>
    </message>
    <message>
        <source>Songs</source>
        <comment>entry</comment>
        <translation>歌曲</translation>
    </message>
    <message>
        <source>Albums</source>
        <translation>专辑</translation>
    </message>
    <message>
        <source>Artists</source>
        <translation>歌手</translation>
    </message>
    <message>
        <source>Album Artist</source>
        <translation>专辑艺术家</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>文件夹</translation>
    </message>
    <message>
        <source>Genres</source>
        <translation>流派</translation>
    </message>
    <message>
        <source>Personal</source>
        <translation>个人</translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation>我喜欢的</translation>
    </message>
    <message>
        <source>Local</source>
        <translation>本地音乐</translation>
    </message>
    <message>
        <source>Download Manage</source>
        <translation>下载管理</translation>
    </message>
    <message>
        <source>All Playlists</source>
        <translation>全部歌单</translation>
    </message>
    <message>
        <source>Playlists</source>
        <translation>我的歌单</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>Radio</source>
        <translation>电台</translation>
    </message>
    <message>
        <source>Songs</source>
        <comment>title of the all-songs page</comment>
        <translation>全部音乐</translation>
    </message>
    <message>
        <source>Root folder</source>
        <translation>根目录</translation>
    </message>
    <message>
        <source>Favorite Songs</source>
        <translation>我喜欢的音乐</translation>
    </message>
    <message>
        <source>Created at: </source>
        <translation>创建于 </translation>
    </message>
    <message>
        <source>Create Playlist</source>
        <translation>创建歌单</translation>
    </message>
    <message>
        <source>Import Playlist</source>
        <translation>导入歌单</translation>
    </message>
    <message>
        <source>Show Personal Playlists</source>
        <translation>显示个人歌单</translation>
    </message>
    <message>
        <source>Show All Playlists</source>
        <translation>显示全部歌单</translation>
    </message>
    <message>
        <source>Synchronize playlists data</source>
        <translation>同步歌单数据</translation>
    </message>
    <message>
        <source>Custom Sorting</source>
        <translation>自定义排序</translation>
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
        <translation>设置</translation>
    </message>
</context>
<context>
    <name>SimilarArtistsTab</name>
    <message>
        <source>No Data</source>
        <translation>暂无数据</translation>
    </message>
</context>
<context>
    <name>SleepTimerDialog</name>
    <message>
        <source>Please select how long until playback stops</source>
        <translation>请选择多久后停止播放</translation>
    </message>
    <message>
        <source>Stop when current song ends</source>
        <translation>当前歌曲结束后再停止</translation>
    </message>
    <message>
        <source> min</source>
        <translation> 分钟</translation>
    </message>
    <message>
        <source> hr</source>
        <translation> 小时</translation>
    </message>
    <message>
        <source>Will stop playing after </source>
        <translation>将在以下时间后停止播放：</translation>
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
        <translation>歌曲详情</translation>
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
        <translation>基础</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>标题</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>专辑</translation>
    </message>
    <message>
        <source>Album Artist</source>
        <translation>专辑艺术家</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>歌手</translation>
    </message>
    <message>
        <source>Lyrics</source>
        <translation>歌词</translation>
    </message>
    <message>
        <source>View Lyrics</source>
        <translation>查看歌词</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>无数据</translation>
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
        <translation>碟号</translation>
    </message>
    <message>
        <source>Track Number</source>
        <translation>音轨号</translation>
    </message>
    <message>
        <source>Extended</source>
        <translation>扩展</translation>
    </message>
    <message>
        <source>Download Location</source>
        <translation>下载位置</translation>
    </message>
    <message>
        <source>Cached Location</source>
        <translation>缓存位置</translation>
    </message>
    <message>
        <source>File Path</source>
        <translation>文件路径</translation>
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
        <translation>时长</translation>
    </message>
    <message>
        <source>Bit Rate</source>
        <translation>比特率</translation>
    </message>
    <message>
        <source>Play Count</source>
        <translation>播放次数</translation>
    </message>
    <message>
        <source>Last Played Time</source>
        <translation>上次播放时间</translation>
    </message>
    <message>
        <source>Creation Time</source>
        <translation>创建时间</translation>
    </message>
    <message>
        <source>Replay Gain</source>
        <translation>回放增益</translation>
    </message>
    <message>
        <source>Album Replay Gain</source>
        <translation>专辑回放增益</translation>
    </message>
    <message>
        <source>Album Peak Amplitude</source>
        <translation>专辑峰值振幅</translation>
    </message>
    <message>
        <source>Track Replay Gain</source>
        <translation>音轨回放增益</translation>
    </message>
    <message>
        <source>Track Peak Amplitude</source>
        <translation>音轨峰值振幅</translation>
    </message>
    <message>
        <source>Not Found</source>
        <translation>查询失败</translation>
    </message>
</context>
<context>
    <name>SongListController</name>
    <message>
        <source>No music to play</source>
        <translation>没有可以播放的音乐</translation>
    </message>
    <message>
        <source>Are you sure you want to remove %1 from the playlist?</source>
        <translation>确定要从歌单中移除 %1吗？</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Delete failed</source>
        <translation>删除失败</translation>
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
        <translation>随机播放</translation>
    </message>
    <message>
        <source>Play All</source>
        <translation>全部播放</translation>
    </message>
    <message>
        <source>Resume Playback</source>
        <translation>继续播放</translation>
    </message>
    <message>
        <source> (Total %1)</source>
        <translation> (共%1首)</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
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
        <translation>搜索歌曲/专辑/歌手</translation>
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
        <translation>按评分筛选</translation>
    </message>
    <message>
        <source>Filter by Decade</source>
        <translation>按年代筛选</translation>
    </message>
    <message>
        <source>Filter by File Type</source>
        <translation>按文件类型筛选</translation>
    </message>
    <message>
        <source>Clear Filter</source>
        <translation>清除筛选</translation>
    </message>
    <message>
        <source>%1 Decade</source>
        <translation>%1 年代</translation>
    </message>
    <message>
        <source>Unrated</source>
        <translation>未评分</translation>
    </message>
    <message>
        <source>%1 Stars</source>
        <translation>%1 星</translation>
    </message>
    <message>
        <source>Please Select Sorting Method</source>
        <translation>请选择排序方式</translation>
    </message>
    <message>
        <source>Sort by Add Time</source>
        <translation>按添加时间排序</translation>
    </message>
    <message>
        <source>Sort by Add Time Descending</source>
        <translation>按添加时间倒序</translation>
    </message>
    <message>
        <source>Sort by Star Time</source>
        <translation>按收藏时间排序</translation>
    </message>
    <message>
        <source>Sort by Star Time Descending</source>
        <translation>按收藏时间倒序</translation>
    </message>
    <message>
        <source>Sort by Track Number</source>
        <translation>按音轨号排序</translation>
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
        <translation>按专辑名排序</translation>
    </message>
    <message>
        <source>Sort by Album Name Descending</source>
        <translation>按专辑名倒序</translation>
    </message>
    <message>
        <source>Sort by Artist</source>
        <translation>按艺术家排序</translation>
    </message>
    <message>
        <source>Sort by Artist Descending</source>
        <translation>按艺术家倒序</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>文件夹</translation>
    </message>
    <message>
        <source>Playlist</source>
        <translation>歌单</translation>
    </message>
    <message>
        <source>%1 </source>
        <comment>count option: the count and its unit</comment>
        <translation>%1 首</translation>
    </message>
    <message>
        <source>Daily Recommended Quantity</source>
        <translation>每日推荐歌曲数量</translation>
    </message>
    <message>
        <source>Tap to refresh</source>
        <translation>点击刷新</translation>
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
        <translation>下载全部</translation>
    </message>
    <message>
        <source>Sort Method</source>
        <translation>排序方式</translation>
    </message>
    <message>
        <source>Adjust Recommendation Count</source>
        <translation>调整推荐数量</translation>
    </message>
    <message>
        <source>Edit Playlist</source>
        <translation>编辑歌单</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>删除文件</translation>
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
        <translation>操作失败</translation>
    </message>
    <message>
        <source>Added 0 songs to the download queue</source>
        <translation>共添加 0 首歌曲到下载队列</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>无数据</translation>
    </message>
    <message>
        <source>Songs</source>
        <translation>歌曲</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>专辑</translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation>我喜欢的</translation>
    </message>
    <message>
        <source>Local</source>
        <translation>本地音乐</translation>
    </message>
    <message>
        <source>Daily Recommended</source>
        <translation>每日推荐</translation>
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
        <translation>删除歌单</translation>
    </message>
    <message>
        <source>Import Playlist</source>
        <translation>导入歌单</translation>
    </message>
    <message>
        <source>Export Playlist</source>
        <translation>导出歌单</translation>
    </message>
</context>
<context>
    <name>SongListTile</name>
    <message>
        <source>Are you sure you want to remove the missing file: %1?</source>
        <translation>确定要移除缺失文件: %1？</translation>
    </message>
    <message>
        <source>Unknown Duration</source>
        <translation>未知时长</translation>
    </message>
</context>
<context>
    <name>SongMenu</name>
    <message>
        <source>Not connected to the music service</source>
        <translation>未连接到音乐服务</translation>
    </message>
    <message>
        <source>Operation failed</source>
        <translation>操作失败</translation>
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
        <translation>标记为</translation>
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
        <translation>歌单</translation>
    </message>
    <message>
        <source>Rating</source>
        <translation>评分</translation>
    </message>
    <message>
        <source>View</source>
        <translation>查看</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>歌手</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>专辑</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>歌曲信息</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>删除文件</translation>
    </message>
    <message>
        <source>Is counting, do you want to cancel?</source>
        <translation>当前正在计时，是否要取消？</translation>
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
        <translation>已取消计时</translation>
    </message>
    <message>
        <source>Failed to get artist info</source>
        <translation>未查询到歌手信息</translation>
    </message>
    <message>
        <source>Play Next</source>
        <translation>下一首播放</translation>
    </message>
    <message>
        <source>Timer</source>
        <translation>定时停止</translation>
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
        <translation>专辑</translation>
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
        <translation>共计占用 %1 空间</translation>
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
        <translation>请选择</translation>
    </message>
    <message>
        <source>Are you sure you want to remove %1 from favorites?</source>
        <translation>确定要从收藏中移除 %1吗？</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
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
        <translation>当前：</translation>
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
        <translation>暂停</translation>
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
        <translation>显示窗口</translation>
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
            <numerusform>剩余 %n 分钟</numerusform>
        </translation>
    </message>
    <message>
        <source>About to stop</source>
        <translation>即将停止</translation>
    </message>
</context>
<context>
    <name>StorageSettingsPage</name>
    <message>
        <source>Storage Management</source>
        <translation>存储管理</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>音频</translation>
    </message>
    <message>
        <source>Metadata</source>
        <translation>元数据</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Cache Path</source>
        <translation>缓存路径</translation>
    </message>
    <message>
        <source>Adjust</source>
        <translation>调整</translation>
    </message>
    <message>
        <source>Restore Default</source>
        <translation>恢复默认</translation>
    </message>
    <message>
        <source>Audio Files (Cache)</source>
        <translation>音频文件（缓存）</translation>
    </message>
    <message>
        <source>Does not include downloaded files, cleaning will make them unplayable locally</source>
        <translation>不包含已下载的文件，清理后将无法在本地播放</translation>
    </message>
    <message>
        <source>Clean</source>
        <translation>清理</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>路径</translation>
    </message>
    <message>
        <source>Metadata is temporary data generated during the use of the app, cleaning does not affect normal use of the app</source>
        <translation>元数据是使用应用过程中产生的临时数据，清理不影响应用的正常使用</translation>
    </message>
    <message>
        <source>Other Data</source>
        <translation>其他数据</translation>
    </message>
    <message>
        <source>Other data includes offline files, resources, etc. required for system operation, this part of data cannot be cleaned</source>
        <translation>其他数据包括系统运行所需的离线文件、资源等，这部分数据无法清理</translation>
    </message>
    <message>
        <source>Cleaning</source>
        <translation>清理中</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>加载中...</translation>
    </message>
    <message numerus="yes">
        <source>%n cached songs stayed in the old folder</source>
        <translation>
            <numerusform>%n 首缓存歌曲留在了旧文件夹</numerusform>
        </translation>
    </message>
    <message>
        <source>Operation failed</source>
        <translation>操作失败</translation>
    </message>
</context>
<context>
    <name>SuggestionList</name>
    <message>
        <source>No Data</source>
        <translation>暂无数据</translation>
    </message>
    <message>
        <source>Add to Queue</source>
        <translation>添加到播放队列</translation>
    </message>
    <message>
        <source>Similar Songs</source>
        <translation>相似歌曲</translation>
    </message>
    <message>
        <source>Hot Songs</source>
        <translation>热门歌曲</translation>
    </message>
</context>
<context>
    <name>SwipePlayButton</name>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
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
        <translation>切换歌词</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>标题</translation>
    </message>
    <message>
        <source>Enter song name</source>
        <translation>请输入歌曲名</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>歌手</translation>
    </message>
    <message>
        <source>Enter artist name</source>
        <translation>请输入歌手名</translation>
    </message>
    <message>
        <source>Switch Data Source</source>
        <translation>切换数据源</translation>
    </message>
    <message>
        <source>Disable Lyrics</source>
        <translation>禁用歌词</translation>
    </message>
    <message>
        <source>No lyrics found</source>
        <translation>没有找到歌词</translation>
    </message>
    <message>
        <source>Confirmation Failed</source>
        <translation>歌词确认异常</translation>
    </message>
</context>
<context>
    <name>ThemeSettingsPage</name>
    <message>
        <source>Theme</source>
        <translation>主题</translation>
    </message>
    <message>
        <source>Global</source>
        <translation>全局</translation>
    </message>
    <message>
        <source>Theme Type</source>
        <translation>主题类型</translation>
    </message>
    <message>
        <source>Primary Color</source>
        <translation>主题色</translation>
    </message>
    <message>
        <source>Custom Background</source>
        <translation>自定义背景</translation>
    </message>
    <message>
        <source>Now Playing Page</source>
        <translation>播放页</translation>
    </message>
    <message>
        <source>Cover Style</source>
        <translation>封面样式</translation>
    </message>
    <message>
        <source>Lyrics Style</source>
        <translation>歌词样式</translation>
    </message>
    <message>
        <source>Settings Page</source>
        <translation>设置页</translation>
    </message>
    <message>
        <source>Settings Item Icon</source>
        <translation>设置项图标</translation>
    </message>
    <message>
        <source>Battery Save Mode</source>
        <translation>省电模式</translation>
    </message>
    <message>
        <source>In power saving mode, the looping animations of components such as covers will be disabled to reduce CPU usage.</source>
        <translation>省电模式下，封面等组件的循环动画将被关闭，以降低 CPU 占用。</translation>
    </message>
    <message>
        <source>Default Theme</source>
        <translation>默认主题</translation>
    </message>
    <message>
        <source>Light Theme</source>
        <translation>浅色主题</translation>
    </message>
    <message>
        <source>Dark Theme</source>
        <translation>深色主题</translation>
    </message>
    <message>
        <source>Follow System</source>
        <translation>跟随系统</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>红色</translation>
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
        <translation>靛蓝</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>蓝色</translation>
    </message>
    <message>
        <source>Cyan</source>
        <translation>青色</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>蓝绿色</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>绿色</translation>
    </message>
    <message>
        <source>Lime</source>
        <translation>青柠色</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>黄色</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>橙色</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>圆形</translation>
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
        <translation>未知错误</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>加载中...</translation>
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
        <translation>暂停</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Forward 30 seconds</source>
        <translation>快进 30 秒</translation>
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
        <translation>专辑</translation>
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
        <translation>全部音乐</translation>
    </message>
    <message>
        <source>Root folder</source>
        <translation>根目录</translation>
    </message>
</context>
<context>
    <name>TvLibraryList</name>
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
    <name>TvMainPage</name>
    <message>
        <source>Playing</source>
        <translation>播放中</translation>
    </message>
    <message>
        <source>Discover</source>
        <translation>浏览</translation>
    </message>
    <message>
        <source>Libraries</source>
        <translation>资料库</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Do you want to stop playing and exit the application?</source>
        <translation>是否停止播放并退出应用？</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Background Playback</source>
        <translation>后台播放</translation>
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
        <translation>搜索历史</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>暂无数据</translation>
    </message>
    <message>
        <source>Artists</source>
        <translation>歌手</translation>
    </message>
    <message>
        <source>Albums</source>
        <translation>专辑</translation>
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
        <translation>随机播放</translation>
    </message>
</context>
<context>
    <name>UiTestPage</name>
    <message>
        <source>UI Test</source>
        <translation>UI 测试</translation>
    </message>
</context>
<context>
    <name>UnorganizedSongsPage</name>
    <message>
        <source>Unorganized Songs Detection</source>
        <translation>未整理歌曲检测</translation>
    </message>
    <message>
        <source>After moving the song on the server, remember to manually synchronize the application data~</source>
        <translation>移动服务端歌曲后，记得手动同步应用数据哦～</translation>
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
        <translation>更新内容:</translation>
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
        <translation>开启回放增益可以让音量更加均衡。可以通过 foobar2000 等软件为歌曲添加回放增益标签。</translation>
    </message>
    <message>
        <source>Prefer Settings</source>
        <translation>优先设置</translation>
    </message>
    <message>
        <source>Prefer Album Replay Gain</source>
        <translation>优先使用专辑增益</translation>
    </message>
    <message>
        <source>Prefer Track Replay Gain</source>
        <translation>优先使用音轨增益</translation>
    </message>
    <message>
        <source>Album replay gain can better restore the emotions that the creator wants to express.
When software like foobar2000 scans for album replay gain, it analyzes by merging all tracks in the album into one audio file. Therefore, if the album data in your music library is incomplete, the analysis results may not be accurate.</source>
        <translation>专辑增益更能还原创作者想表达的情感。
使用 foobar2000 等软件扫描专辑增益时，会把专辑中的所有音轨合并为一个音频文件进行分析。因此，如果音乐库中的专辑数据不完整，分析结果可能不准确。</translation>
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
        <translation>数值</translation>
    </message>
    <message>
        <source>Replay gain will increase the volume of quiet music and decrease the volume of pop music. You can fine-tune the volume through the preamplifier.</source>
        <translation>回放增益会提高安静音乐的音量、降低流行音乐的音量。可以通过前置放大微调音量。</translation>
    </message>
</context>
</TS>
